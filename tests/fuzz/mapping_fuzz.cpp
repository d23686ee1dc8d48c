// libFuzzer target of the controller-mapping file's reading: whatever the file holds, the
// lines handed to SDL are lines of the file for this platform, one a controller, within the
// limit.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/sdl_gl/mapping_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr size_t Limit = 16;
    const auto lines = SelectMappingLines(text, "Linux", Limit);
    std::set<std::string_view> controllers;
    for (const std::string_view line : lines) {
        const bool inside =
            line.data() >= text.data() && line.data() + line.size() <= text.data() + size;
        if (!inside || line.find('\n') != std::string_view::npos ||
            line.find("platform:") == std::string_view::npos ||
            !controllers.insert(line.substr(0, line.find(','))).second) {
            std::abort();
        }
    }
    if (lines.size() > Limit) {
        std::abort();
    }
    return 0;
}
