/*
 * Gives the platform text set for a status, or null when none is set, and the preset last error.
 */
#include "platform/status.h"
#include "unit/fakes/fakes.h"

FakeStatusRecord FakeStatus;

const wchar_t* PlatformStatusText(Status status) {
    const auto found = FakeStatus.texts.find(status);
    return found != FakeStatus.texts.end() ? found->second.c_str() : nullptr;
}

int32_t LastPlatformError() {
    return FakeStatus.lastError;
}
