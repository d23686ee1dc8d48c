#include "platform/sdl_gl/sdl_controllers.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The community's whole collection is well under a megabyte; anything far larger is not a
// mapping file, and SDL would read it into memory at once.
constexpr off_t MappingFileLimit = 16 * 1024 * 1024;

// Opened without blocking and checked on the open descriptor, so a pipe or device that takes
// the file's name can neither stall the start nor be read.
void AddMappingFile() {
    const int fd = open(ControllerMappingFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MappingFileLimit) {
        close(fd);
        return;
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr) {
        std::fclose(file);
        return;
    }
    // Lines SDL cannot parse are skipped; the count of those it added is of no use here.
    SDL_GameControllerAddMappingsFromRW(stream, 1);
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
