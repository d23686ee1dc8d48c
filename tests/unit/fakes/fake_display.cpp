/*
 * Serves one display interface, one adapter and one output from static objects, each step
 * returning the status set in FakeDisplay. A negative status hands out null. Index 0 is the only
 * adapter or output; any other index gives StatusNotFound. Every release bumps one shared counter,
 * which a test can compare with the objects handed out.
 */
#include "unit/fakes/fake_display.h"

FakeDisplayRecord FakeDisplay;

struct DisplayInterface {};
struct DisplayAdapter {};
struct DisplayOutput {};

namespace {
DisplayInterface Interface;
DisplayAdapter Adapter;
DisplayOutput Output;
} // namespace

Status OpenDisplayInterface(DisplayInterface** display) {
    *display = FakeDisplay.openStatus < 0 ? nullptr : &Interface;
    return FakeDisplay.openStatus;
}

Status EnumDisplayAdapter(DisplayInterface*, uint32_t index, DisplayAdapter** adapter) {
    *adapter = FakeDisplay.adapterStatus < 0 || index != 0 ? nullptr : &Adapter;
    return index != 0 ? StatusNotFound : FakeDisplay.adapterStatus;
}

Status EnumDisplayOutput(DisplayAdapter*, uint32_t index, DisplayOutput** output) {
    *output = FakeDisplay.outputStatus < 0 || index != 0 ? nullptr : &Output;
    return index != 0 ? StatusNotFound : FakeDisplay.outputStatus;
}

Status GetDisplayModeList(DisplayOutput*, uint32_t* count, DisplayMode* modes) {
    // Two-call pattern: a null array asks only for the count; the second call copies modes.
    if (modes == nullptr) {
        if (FakeDisplay.modeCountStatus < 0) {
            return FakeDisplay.modeCountStatus;
        }
        *count = static_cast<uint32_t>(FakeDisplay.modes.size());
        return StatusOk;
    }
    if (FakeDisplay.modeListStatus < 0) {
        return FakeDisplay.modeListStatus;
    }
    uint32_t written = 0;
    // Copies min(*count, modes.size()) modes and lowers *count to that number; for example, room
    // for 2 with 3 modes set copies 2.
    for (; written < *count && written < FakeDisplay.modes.size(); ++written) {
        modes[written] = FakeDisplay.modes[written];
    }
    *count = written;
    return StatusOk;
}

Status GetAdapterDescription(DisplayAdapter*, AdapterDescription* description) {
    if (FakeDisplay.descriptionStatus < 0) {
        return FakeDisplay.descriptionStatus;
    }
    *description = AdapterDescription{};
    description->dedicatedVideoMemory = FakeDisplay.dedicatedVideoMemory;
    return StatusOk;
}

void ReleaseDisplayOutput(DisplayOutput*) {
    ++FakeDisplay.releases;
}
void ReleaseDisplayAdapter(DisplayAdapter*) {
    ++FakeDisplay.releases;
}
void ReleaseDisplayInterface(DisplayInterface*) {
    ++FakeDisplay.releases;
}

ScreenRect DesktopRect() {
    return FakeDisplay.desktop;
}
