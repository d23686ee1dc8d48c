#include "platform/sdl_gl/sdl_controllers.h"
#include "platform/sdl_gl/mapping_lines.h"
#include "platform/sdl_gl/regular_file.h"

#include <string>
#include <string_view>

namespace {
// The community's whole collection is well under a megabyte; a larger file is not read.
constexpr size_t MappingFileLimit = 2 * 1024 * 1024;
// SDL adds each mapping after a search of those it has, so its time grows with the square of
// their number: 2048 take about a tenth of a second, more than twice the community's lines for
// any one platform. Further mappings in the file are passed over.
constexpr size_t MappingLimit = 2048;

// Opened without blocking and checked on the open descriptor, so a pipe or device that takes
// the file's name can neither stall the start nor be read. The lines are sorted out here in
// one pass (this platform's, the last line of each controller, at most MappingLimit
// controllers) so that SDL adds each mapping once.
void AddMappingFile() {
    std::string text;
    if (ReadRegularFile(ControllerMappingFile, MappingFileLimit, false, &text) != 0) {
        return;
    }
    // Lines SDL cannot parse are skipped by it.
    std::string mapping;
    for (const std::string_view line : SelectMappingLines(text, SDL_GetPlatform(), MappingLimit)) {
        mapping.assign(line);
        SDL_GameControllerAddMapping(mapping.c_str());
    }
}
} // namespace

bool StartSdlControllers() {
    ApplySdlHints();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    const bool first = SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return false;
    }
    if (first) {
        AddMappingFile();
    }
    return true;
}
