#pragma once
// Private temporary files: made with a fresh name that no other file has (never following a
// link someone placed in the temporary folder), readable by this user only on Linux.
#include <cstdint>

// Writes data to a new temporary file and puts its path into path (capacity characters).
// False when no file could be made or written; nothing is left behind then.
bool WriteTemporaryFile(const uint8_t* data, uint32_t size, wchar_t* path, uint32_t capacity);
// Removes a file made by WriteTemporaryFile.
void RemoveTemporaryFile(const wchar_t* path);
