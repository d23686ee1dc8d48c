// The Windows build under Wine against the Linux build in the same run: each program starts
// full-screen at 1600x900 on its own Xvfb; the figures are the time from launch to the log's
// "Entering main loop..." and the frames presented a second, counted as the X server's damage
// reports on the window over a few seconds.
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/e2e_harness.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int MeasureSeconds = 5;

struct Figures {
    double startupMs = 0.0;
    double framesPerSecond = 0.0;
    bool ok = false;
};

// Counts presents: with DamageReportNonEmpty the server reports once until the damage is
// taken away again, which is done at every report.
int CountFrames(Display* display, Window window, int seconds) {
    int eventBase = 0;
    int errorBase = 0;
    if (XDamageQueryExtension(display, &eventBase, &errorBase) == 0) {
        return -1;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    int frames = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                ++frames;
                XDamageSubtract(display, damage, None, None);
            }
        }
        XFlush(display);
        SleepMs(1);
    }
    XDamageDestroy(display, damage);
    return frames;
}

Figures Measure(const char* name, const char* binary, const char* launcher) {
    Figures figures;
    setenv("VELMORA_BINARY", binary, 1);
    if (launcher != nullptr) {
        setenv("VELMORA_LAUNCHER", launcher, 1);
    } else {
        unsetenv("VELMORA_LAUNCHER");
    }
    XvfbServer server;
    if (!StartXvfb(server, 1600, 900)) {
        std::fprintf(stderr, "%s: Xvfb did not start\n", name);
        return figures;
    }
    VelmoraProcess process;
    const auto launched = Clock::now();
    if (StartVelmora(process, &server,
                     MakeWorkDir("[display]\nFullscreen=1\n[game]\nDebug=1\nVSync=0\n"))) {
        while (Clock::now() - launched < std::chrono::seconds(90) &&
               ReadFile(process.stdoutPath).find("Entering main loop...\n") == std::string::npos) {
            SleepMs(5);
        }
        figures.startupMs =
            std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
        const Window window = WaitForWindow(server.display, "Velmora", 10000);
        if (window != 0) {
            SleepMs(1000); // past the first frames
            const int frames = CountFrames(server.display, window, MeasureSeconds);
            figures.framesPerSecond = static_cast<double>(frames) / MeasureSeconds;
            figures.ok = frames > 0;
            RequestWindowClose(server.display, window);
        }
        WaitForExit(process, 20000);
    }
    StopXvfb(server);
    std::printf("%-22s start-up %8.0f ms   %8.1f frames/s\n", name, figures.startupMs,
                figures.framesPerSecond);
    return figures;
}
} // namespace

int main() {
    setenv("VELMORA_WINEPREFIX", VELMORA_WINEPREFIX, 0);
    // The first Wine start makes the prefix; measured separately from the figures.
    const Figures warmup =
        Measure("Windows (first start)", VELMORA_WINDOWS_EXE, VELMORA_WINE_LAUNCHER);
    const Figures native = Measure("Linux", VELMORA_LINUX_BINARY, nullptr);
    const Figures windows =
        Measure("Windows under Wine", VELMORA_WINDOWS_EXE, VELMORA_WINE_LAUNCHER);
    if (!warmup.ok || !native.ok || !windows.ok) {
        return 1;
    }
    std::printf("Windows/Linux: start-up %.2fx, frame rate %.2fx\n",
                windows.startupMs / native.startupMs,
                windows.framesPerSecond / native.framesPerSecond);
    return 0;
}
