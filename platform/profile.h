#pragma once
// Reading INI files: "[section]" lines followed by "name=value" lines.
//
// Section and key names compare without regard to case; white space around names and values
// is ignored; lines starting with ';' or '#' are comments; a value in matching quotes loses
// them. The first occurrence of a key counts. A missing file, section or key gives the default.
#include <cstdint>

// Reads a key as an integer: optional white space, an optional sign, then decimal digits;
// reading stops at the first other character, and a value without digits reads as 0.
// Values beyond the 32-bit range saturate.
int32_t ReadProfileInt(const wchar_t* section, const wchar_t* key, int32_t defaultValue,
                       const wchar_t* file);
// Copies a key's text, or the default, into buffer (size characters, terminator included),
// cut to size - 1 characters. Returns the characters copied.
uint32_t ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           wchar_t* buffer, uint32_t size, const wchar_t* file);
// Reads a decimal integer or, with the prefix "0x" or "0X", a hexadecimal one, after optional
// white space and sign (hexadecimal digits are taken as 32 bits, so 0xFFFFFFFF reads as -1).
// True when a number starts the text; *value is left unchanged otherwise.
bool ParseIntDecimalOrHex(const wchar_t* text, int32_t* value);
