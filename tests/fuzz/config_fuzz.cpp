// libFuzzer target of the config reader: each input is saved as config.ini in a working
// folder of the target's own and read by the real LoadSettings and private-profile reader.
// Whatever the file holds, reading must end and give settings a window can use.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/process_stats.h"
#include "services/cpu_usage_sampler.h"
#include "services/journal.h"
#include "services/settings.h"

// The CPU sampler reads through the journal; here without one, straight from the test
// implementation of the process statistics.
uint64_t JournalTickCountMs() {
    return TickCountMs();
}
bool JournalReadSystemTimes(uint64_t* idle, uint64_t* kernel, uint64_t* user) {
    return ReadSystemTimes(idle, kernel, user);
}
bool JournalReadProcessTimes(uint64_t* kernel, uint64_t* user) {
    return ReadProcessTimes(kernel, user);
}

// The window service's desktop size, fixed, so full-screen files need no display.
ScreenRect DesktopRect() {
    return ScreenRect{0, 0, 1920, 1080};
}

namespace {
// The target's working folder, and the one libFuzzer was started in (whose relative corpus
// and artifact paths must keep working): each input is read in the first.
int WorkFolder = -1;
int StartFolder = -1;

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "settings broken: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    WorkFolder = folder != nullptr ? open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    StartFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (WorkFolder < 0 || StartFolder < 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fchdir(WorkFolder) != 0) {
        std::abort();
    }
    if (FILE* file = std::fopen("config.ini", "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    Settings = SettingsRecord{};
    LoadSettings();
    if (fchdir(StartFolder) != 0) {
        std::abort();
    }
    const SettingsRecord& s = Settings;
    Check(s.WindowWidth > 0 && s.WindowHeight > 0, "a size of zero or below");
    Check(std::isfinite(s.AspectRatio) && s.AspectRatio > 0.0f, "an aspect ratio");
    Check(s.ClipRect.left == s.WindowX && s.ClipRect.top == s.WindowY, "the clip origin");
    Check(s.ClipRect.right >= s.ClipRect.left && s.ClipRect.bottom >= s.ClipRect.top,
          "a clip rectangle turned inside out");
    Check(!s.Fullscreen || (s.WindowWidth == 1920 && s.WindowX == 0 && !s.Borderless),
          "full-screen geometry");
    return 0;
}
