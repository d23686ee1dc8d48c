#pragma once
// Conversions between the system's wide texts and the UTF-8 that the libraries take.
#include <cstddef>

// Writes text as zero-terminated UTF-8 into out (capacity bytes, at least 1), cutting it at a
// character boundary when it does not fit. Returns the bytes written, terminator excluded.
size_t WideToUtf8(const wchar_t* text, char* out, size_t capacity);
// Writes zero-terminated UTF-8 as a wide text into out (capacity characters, at least 1),
// cutting it when it does not fit. Malformed bytes become U+FFFD. Returns the characters written.
size_t Utf8ToWide(const char* text, wchar_t* out, size_t capacity);
