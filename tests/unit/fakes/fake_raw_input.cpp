#include <algorithm>
#include <cerrno>
#include <cstring>

#include "unit/fakes/input_fakes.h"

FakeRawInputRecord FakeRawInput;

// The window service hands SDL's events to the raw-input service; no SDL event reaches a
// unit test, so this one takes none.
union SDL_Event;
bool TranslateSdlInputEvent(const SDL_Event&, WindowMessage*) {
    return false;
}
bool TakePendingSdlInputMessage(WindowMessage*) {
    return false;
}

void ResetFakeRawInput() {
    FakeRawInput.count = 0;
    FakeRawInput.registrationFails = false;
    FakeRawInput.registrationError = 0;
    FakeRawInput.registeredCount = 0;
    FakeRawInput.registeredElementSize = 0;
}

RawInputHandle StoreFakeReport(const RawInputReport& report, uint32_t size) {
    FakeStoredReport& stored = FakeRawInput.reports[FakeRawInput.count++];
    stored = FakeStoredReport{};
    std::memcpy(stored.bytes, &report, std::min<size_t>(sizeof report, sizeof stored.bytes));
    stored.size = size;
    stored.delivered = size;
    return static_cast<RawInputHandle>(FakeRawInput.count); // handles count from 1
}

uint32_t ReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size,
                            uint32_t headerSize) {
    if (headerSize != sizeof(RawInputHeader) || handle <= 0 ||
        static_cast<uint32_t>(handle) > FakeRawInput.count) {
        errno = EBADF;
        return RawInputReadFailed;
    }
    const FakeStoredReport& stored = FakeRawInput.reports[handle - 1];
    if (data == nullptr) {
        *size = stored.size;
        return 0;
    }
    if (*size < stored.size) {
        errno = ENOBUFS;
        return RawInputReadFailed;
    }
    std::memcpy(data, stored.bytes, std::min(stored.delivered, FakeReportBytes));
    if (stored.delivered < stored.size) {
        errno = EIO;
    }
    return stored.delivered;
}

bool RegisterRawDevices(const RawInputDevice* devices, uint32_t count, uint32_t elementSize) {
    if (FakeRawInput.registrationFails) {
        errno = FakeRawInput.registrationError;
        return false;
    }
    FakeRawInput.registeredElementSize = elementSize;
    FakeRawInput.registeredCount = std::min<uint32_t>(count, 8);
    std::copy(devices, devices + FakeRawInput.registeredCount, FakeRawInput.registered);
    return true;
}
