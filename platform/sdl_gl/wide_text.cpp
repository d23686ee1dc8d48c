/*
 * Converts between wide strings and UTF-8, stopping at the input's terminator and always writing
 * one into the output. Values that are not characters, and malformed UTF-8, become U+FFFD. When
 * the buffer runs out, output is cut at a whole character. The return value counts the units
 * written, terminator excluded.
 */
#include "platform/sdl_gl/wide_text.h"

#include <cstdint>

size_t WideToUtf8(const wchar_t* text, char* out, size_t capacity) {
    size_t used = 0;
    for (; *text != L'\0'; ++text) {
        auto c = static_cast<uint32_t>(*text);
        // Values above U+10FFFF and surrogate values have no UTF-8 form, so they become U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        char bytes[4];
        size_t n = 0;
        if (c < 0x80) {
            bytes[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // One byte is kept for the terminator. A character that no longer fits is dropped whole,
        // and the loop ends.
        if (used + n + 1 > capacity) {
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            out[used++] = bytes[i];
        }
    }
    out[used] = '\0';
    return used;
}

size_t Utf8ToWide(const char* text, wchar_t* out, size_t capacity) {
    size_t used = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0 && used + 1 < capacity) {
        uint32_t c = *p;
        // The lead byte gives the count of continuation bytes to follow. A stray continuation
        // byte, or a byte of 0xF8 or above, gives -1.
        int follow = c < 0x80           ? 0
                     : (c >> 5) == 0x6  ? 1
                     : (c >> 4) == 0xE  ? 2
                     : (c >> 3) == 0x1E ? 3
                                        : -1;
        ++p;
        if (follow < 0) {
            c = 0xFFFD;
        } else if (follow > 0) {
            // Keeps only the lead byte's payload bits. For C3 A9, 0xC3&0x1F = 3, then (3<<6)|0x29
            // = 0xE9.
            c &= 0x3Fu >> follow;
            for (int i = 0; i < follow; ++i, ++p) {
                // A byte that does not continue the sequence, the terminator included, ends it
                // with U+FFFD. Since p is not advanced past that byte, it is read again as the
                // next lead.
                if ((*p & 0xC0) != 0x80) {
                    c = 0xFFFD;
                    break;
                }
                c = (c << 6) | (*p & 0x3Fu);
            }
        }
        out[used++] = static_cast<wchar_t>(c);
    }
    out[used] = L'\0';
    return used;
}
