#pragma once
// Reading INI files as Windows' private-profile functions read them.
//
// Only a regular file is read, and only its first megabyte; anything else reads as a missing
// file. A byte-order mark selects UTF-16 (little- or big-endian) or UTF-8; text without one
// is UTF-8. Lines end at a line feed and are trimmed of white space; a line is read whole,
// however long. "[name]" starts a section whose name runs to the line's last ']' and is
// trimmed; only the first section of a name counts. Other lines are keys: the name runs to
// the first '=' (':' is no separator) and is trimmed, as is the value; a line without '='
// is a key without a value. Section and key names compare without regard to case, the first
// occurrence of a key counts, and a value in matching quotes loses them. Lines starting
// with ';' or '#' name no key that is ever looked up. A missing file, section, key or value
// gives the default.
#include <cstdint>

// Keeps a file's text from here to ReleaseProfileFile: reads of that file use the text read
// by this call, so many keys cost one open and one decode. Where the platform's profile
// functions keep their own cache, these do nothing.
void HoldProfileFile(const wchar_t* file);
void ReleaseProfileFile();

// Reads a key's text (its first 29 characters) as an integer: optional white space, an
// optional sign, then digits in base 16, 8 or 2 after a lower-case "0x", "0o" or "0b" and in
// base 10 otherwise; reading stops at the first character that is no digit of the base, and
// a value without digits reads as 0. An empty value gives the default. Values beyond the
// 32-bit range keep their low 32 bits (4294967296 reads as 0, -0x41 as -65).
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
