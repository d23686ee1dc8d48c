/*
 * Encodes and decodes the journal's basic values: bytes, little-endian 16- and 32-bit integers
 * built from bytes, and LEB128 varints with zigzag coding for signed values. The encoder writes
 * with no bounds check, so a caller checks Room first. Every decoder read returns false rather
 * than pass the end of its range.
 */
#include "services/journal_format.h"

void JournalEncoder::Varint(uint64_t value) {
    // Seven bits go in each byte, low bits first, and every byte but the last has its top bit set:
    // 300 becomes 0xAC, 0x02.
    while (value >= 0x80) {
        data[size++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    data[size++] = static_cast<uint8_t>(value);
}

void JournalEncoder::U16(uint16_t value) {
    Byte(static_cast<uint8_t>(value));
    Byte(static_cast<uint8_t>(value >> 8));
}

void JournalEncoder::U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
}

bool JournalDecoder::Byte(uint8_t* value) {
    if (offset >= size) {
        return false;
    }
    *value = data[offset++];
    return true;
}

bool JournalDecoder::Varint(uint64_t* value) {
    uint64_t result = 0;
    // Ten bytes hold 64 bits; the tenth may carry only the top bit.
    for (int shift = 0; shift < 70; shift += 7) {
        uint8_t byte = 0;
        if (!Byte(&byte)) {
            return false;
        }
        // At shift 63 only one bit of the 64 is left, so a byte above 1 carries bits past 64 or
        // asks for an eleventh byte, and is refused.
        if (shift == 63 && byte > 1) {
            return false;
        }
        result |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            *value = result;
            return true;
        }
    }
    return false;
}

bool JournalDecoder::Signed(int64_t* value) {
    uint64_t raw = 0;
    if (!Varint(&raw)) {
        return false;
    }
    *value = static_cast<int64_t>(raw >> 1) ^ -static_cast<int64_t>(raw & 1);
    return true;
}

bool JournalDecoder::U16(uint16_t* value) {
    uint8_t low = 0;
    uint8_t high = 0;
    if (!Byte(&low) || !Byte(&high)) {
        return false;
    }
    *value = static_cast<uint16_t>(low | (high << 8));
    return true;
}

bool JournalDecoder::U32(uint32_t* value) {
    uint16_t low = 0;
    uint16_t high = 0;
    if (!U16(&low) || !U16(&high)) {
        return false;
    }
    *value = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
    return true;
}
