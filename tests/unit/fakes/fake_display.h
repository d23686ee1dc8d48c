#pragma once
// A display service for tests (object library fake_display): one adapter with one output,
// whose modes, memory and step results the test sets. Also stands in for the desktop
// rectangle of the window service, which the enumeration compares modes with.
#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"

struct FakeDisplayRecord {
    Status openStatus = StatusOk;
    Status adapterStatus = StatusOk;
    Status outputStatus = StatusOk;
    Status modeCountStatus = StatusOk;
    Status modeListStatus = StatusOk;
    Status descriptionStatus = StatusOk;
    std::vector<DisplayMode> modes;
    uint64_t dedicatedVideoMemory = 0; // bytes
    ScreenRect desktop;
    int releases = 0; // output, adapter and interface releases together
};
extern FakeDisplayRecord FakeDisplay;
