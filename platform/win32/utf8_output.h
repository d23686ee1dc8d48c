#pragma once
// Writing wide text as UTF-8 to a file, pipe or terminal handle.
#include <windows.h>

#include "platform/status.h"

// Converted in pieces through fixed buffers: no allocation, any length, and a surrogate pair
// is never split between two pieces. Returns 0 or the failed write's status.
Status WriteUtf8(HANDLE handle, const wchar_t* text);
