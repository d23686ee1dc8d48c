#include "platform/sdl_gl/pointer_motion.h"

#include <SDL_syswm.h>

#include <cmath>

#include "platform/sdl_gl/wayland_relative_motion.h"
#include "platform/sdl_gl/x11_raw_motion.h"

namespace {
struct PointerMotionState {
    // Movement read but not yet handed out: the fraction of a unit below a whole one.
    double x = 0.0;
    double y = 0.0;
};

PointerMotionState Pending;

// The whole units of a movement; what is left stays for the next.
int32_t TakeWhole(double& movement) {
    const double whole = std::trunc(movement);
    movement -= whole;
    return static_cast<int32_t>(whole);
}
} // namespace

void StartPointerMotion(SDL_Window* window) {
    StopPointerMotion();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        return;
    }
    if (info.subsystem == SDL_SYSWM_X11) {
        StartX11RawMotion(info.info.x11.display);
    } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
        StartWaylandRelativeMotion(info.info.wl.display);
    }
}

void StopPointerMotion() {
    StopX11RawMotion();
    StopWaylandRelativeMotion();
    Pending = PointerMotionState{};
}

bool PointerMotionIsRead() {
    return X11RawMotionRuns() || WaylandRelativeMotionRuns();
}

bool TakePointerMotion(int32_t* dx, int32_t* dy) {
    ReadX11RawMotion(&Pending.x, &Pending.y);
    ReadWaylandRelativeMotion(&Pending.x, &Pending.y);
    *dx = TakeWhole(Pending.x);
    *dy = TakeWhole(Pending.y);
    return *dx != 0 || *dy != 0;
}
