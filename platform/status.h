#pragma once
// Result codes of platform operations: signed 32-bit, negative for failure. Where the
// Windows has a code for the same failure, its value is used, so that
// failure boxes read the same everywhere.
#include <cstdint>

using Status = int32_t;

constexpr Status StatusFromBits(uint32_t bits) {
    return static_cast<Status>(bits);
}

inline constexpr Status StatusOk = 0;
inline constexpr Status StatusFileNotFound = StatusFromBits(0x80070002u);
inline constexpr Status StatusFail = StatusFromBits(0x80004005u);
inline constexpr Status StatusInvalidArgument = StatusFromBits(0x80070057u);
inline constexpr Status StatusOutOfMemory = StatusFromBits(0x8007000Eu);
inline constexpr Status StatusNotFound = StatusFromBits(0x887A0002u);
inline constexpr Status StatusUnsupported = StatusFromBits(0x887A0004u);
// Work of start-up that a close request cut short (Windows' "canceled by the user").
inline constexpr Status StatusCancelled = StatusFromBits(0x800704C7u);

// Turns an operating-system error number into a status: values of zero or below stay as
// they are, others become 0x80070000 combined with their low 16 bits.
constexpr Status StatusFromError(int32_t error) {
    return error <= 0 ? error
                      : StatusFromBits(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

// The platform's own text for a status, ending in a line break, or null when it has none.
const wchar_t* PlatformStatusText(Status status);

// The error of the last failed operating-system call on this thread, as Windows'
// error code of the same meaning; a failure that has none there reads as the
// unspecified-failure status, which StatusFromError passes through. 0 when no error was set.
int32_t LastPlatformError();
