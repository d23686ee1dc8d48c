// Loaded into the program under test with LD_PRELOAD: records the title and text of every
// message box it shows (one "title|text" record, text with its line breaks, ended by a NUL
// byte) in the file named by VELMORA_BOX_LOG, then shows the box as usual. X cannot read the
// text back from a box on the screen, so this is how a test sees what the user is shown.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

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
