#include "platform/sdl_gl/sdl_controllers.h"
#include "platform/sdl_gl/mapping_lines.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The community's whole collection is well under a megabyte; a larger file is not read.
constexpr off_t MappingFileLimit = 2 * 1024 * 1024;
// SDL adds each mapping after a search of those it has, so its time grows with the square of
// their number: 2048 take about a tenth of a second, more than twice the community's lines for
// any one platform. Further mappings in the file are passed over.
constexpr size_t MappingLimit = 2048;

// Reads the whole file from a descriptor; false on a read error.
bool ReadAll(int fd, std::string& text) {
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            text.resize(text.size() + 65536);
        }
        const ssize_t n = read(fd, text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0 || filled + static_cast<size_t>(n) > static_cast<size_t>(MappingFileLimit)) {
            text.resize(
                std::min(filled + static_cast<size_t>(n), static_cast<size_t>(MappingFileLimit)));
            return true;
        }
        filled += static_cast<size_t>(n);
    }
}

// Opened without blocking and checked on the open descriptor, so a pipe or device that takes
// the file's name can neither stall the start nor be read. The lines are sorted out here in
// one pass (this platform's, the last line of each controller, at most MappingLimit
// controllers) so that SDL adds each mapping once.
void AddMappingFile() {
    const int fd = open(ControllerMappingFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    std::string text;
    const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_size <= MappingFileLimit && ReadAll(fd, text);
    close(fd);
    if (!read) {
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
