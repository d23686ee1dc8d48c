/*
 * Picks from a mapping text the lines whose platform field matches, one per controller GUID (the
 * text before the first comma). A repeated GUID overwrites its earlier line in its first place,
 * and new GUIDs are added only while fewer than limit are kept. The views point into text, so text
 * must outlive them.
 */
#include "platform/sdl_gl/mapping_lines.h"

#include <unordered_map>

namespace {
bool SameWithoutCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            // Lowers ASCII letters only, e.g. 'L' (76) to 'l' (108); other bytes compare as they
            // are.
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool ForPlatform(std::string_view line, std::string_view platform) {
    constexpr std::string_view Field = "platform:";
    const size_t at = line.find(Field);
    if (at == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = line.substr(at + Field.size());
    const size_t comma = rest.find(',');
    // The field needs a following comma: "platform:Linux" at the end of a line is not taken.
    return comma != std::string_view::npos && SameWithoutCase(rest.substr(0, comma), platform);
}
} // namespace

std::vector<std::string_view> SelectMappingLines(std::string_view text, std::string_view platform,
                                                 size_t limit) {
    std::unordered_map<std::string_view, size_t> slotOf; // controller GUID: place in lines
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, end - start);
        // After a last line without '\n', start is size + 1, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!ForPlatform(line, platform)) {
            continue;
        }
        const std::string_view guid = line.substr(0, line.find(','));
        if (auto found = slotOf.find(guid); found != slotOf.end()) {
            // Replacing still works once limit is reached, but a new GUID beyond it is dropped.
            lines[found->second] = line;
        } else if (lines.size() < limit) {
            slotOf.emplace(guid, lines.size());
            lines.push_back(line);
        }
    }
    return lines;
}
