#pragma once
// Writing wide text as UTF-8 to a file, pipe or terminal handle.
#include <windows.h>

#include "platform/status.h"

// The UTF-8 of one piece of text: at most 256 characters, never ending inside a surrogate
// pair, converted into a buffer of Utf8PieceBytes. Moves text past the piece and returns the
// piece's length in bytes (0 for an empty or unconvertible piece).
inline constexpr int Utf8PieceBytes = 1024;
int NextUtf8Piece(const wchar_t*& text, char* bytes);

// Converted in pieces through fixed buffers: no allocation, any length, and a surrogate pair
// is never split between two pieces. Returns 0 or the failed write's status.
Status WriteUtf8(HANDLE handle, const wchar_t* text);
