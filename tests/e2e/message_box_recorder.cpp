// Loaded into the program under test with LD_PRELOAD: records the title and text of every
// message box it shows (one "title|text" record, text with its line breaks, ended by a NUL
// byte) in the file named by VELMORA_BOX_LOG, then shows the box as usual. X cannot read the
// text back from a box on the screen, so this is how a test sees what the user is shown.
// It also counts the frames presented: one byte each, appended to VELMORA_PRESENT_LOG once the
// frame is presented, so that the count is there whatever way the program ends.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int SDL_ShowMessageBox(const SDL_MessageBoxData* data, int* buttonId) {
    if (const char* path = std::getenv("VELMORA_BOX_LOG"); path != nullptr && data != nullptr) {
        if (FILE* log = std::fopen(path, "ab")) {
            std::fprintf(log, "%s|%s", data->title, data->message);
            std::fputc('\0', log);
            std::fclose(log);
        }
    }
    using Show = int (*)(const SDL_MessageBoxData*, int*);
    static const auto real = reinterpret_cast<Show>(dlsym(RTLD_NEXT, "SDL_ShowMessageBox"));
    return real != nullptr ? real(data, buttonId) : -1;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real != nullptr) {
        real(window);
    }
    static const int log = [] {
        const char* path = std::getenv("VELMORA_PRESENT_LOG");
        return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    if (log >= 0 && write(log, ".", 1) != 1) {
        // A count that cannot be kept shows as frames missing.
    }
}
