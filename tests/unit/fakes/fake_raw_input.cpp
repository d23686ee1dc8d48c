/*
 * Stores raw-input reports in FakeRawInput and returns them by handle the way the platform read
 * does. A failed read leaves an error number where the platform keeps its last error; reads fail
 * on a wrong header size or unknown handle, a buffer smaller than the report, or a short delivery.
 * Registration copies at most eight devices or fails with the preset error. The SDL hooks never
 * produce a message.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

#include "unit/fakes/input_fakes.h"

FakeRawInputRecord FakeRawInput;

namespace {
// Leaves an error number where the real platform leaves its last error.
void SetPlatformError(int error) {
#ifdef _WIN32
    // The system's codes of the same meaning.
    const DWORD code = error == EBADF     ? ERROR_INVALID_HANDLE
                       : error == EIO     ? ERROR_IO_DEVICE
                       : error == ENOBUFS ? ERROR_INSUFFICIENT_BUFFER
                       : error == EACCES  ? ERROR_ACCESS_DENIED
                                          : static_cast<DWORD>(error);
    SetLastError(code);
#else
    errno = error;
#endif
}
} // namespace

// The window service hands SDL's events to the raw-input service; no SDL event reaches a
// unit test, so this one takes none.
union SDL_Event;
bool TranslateSdlInputEvent(const SDL_Event&, WindowMessage*) {
    return false;
}
bool TakePendingSdlInputMessage(WindowMessage*) {
    return false;
}
bool TakePointerMotionMessage(WindowMessage*) {
    return false;
}

// Stored report bytes are not cleared; with count at zero they can no longer be reached by any
// handle.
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
    // The handle is the new count, so the first report is handle 1, and ReadRawInputReport indexes
    // with handle - 1.
    return static_cast<RawInputHandle>(FakeRawInput.count); // handles count from 1
}

uint32_t ReadRawInputReport(RawInputHandle handle, void* data, uint32_t* size,
                            uint32_t headerSize) {
    if (headerSize != sizeof(RawInputHeader) || handle <= 0 ||
        static_cast<uint32_t>(handle) > FakeRawInput.count) {
        SetPlatformError(EBADF);
        return RawInputReadFailed;
    }
    const FakeStoredReport& stored = FakeRawInput.reports[handle - 1];
    // A null buffer asks only for the report size and returns 0.
    if (data == nullptr) {
        *size = stored.size;
        return 0;
    }
    if (*size < stored.size) {
        SetPlatformError(ENOBUFS);
        return RawInputReadFailed;
    }
    // delivered starts equal to size, so a read is full unless delivered is lowered. For example,
    // a size of 40 with 24 delivered returns 24 and leaves an I/O error set.
    std::memcpy(data, stored.bytes, std::min(stored.delivered, FakeReportBytes));
    if (stored.delivered < stored.size) {
        SetPlatformError(EIO);
    }
    return stored.delivered;
}

bool RegisterRawDevices(const RawInputDevice* devices, uint32_t count, uint32_t elementSize) {
    if (FakeRawInput.registrationFails) {
        SetPlatformError(FakeRawInput.registrationError);
        return false;
    }
    FakeRawInput.registeredElementSize = elementSize;
    FakeRawInput.registeredCount = std::min<uint32_t>(count, 8);
    std::copy(devices, devices + FakeRawInput.registeredCount, FakeRawInput.registered);
    return true;
}
