/*
 * Writes a PNG byte by byte: the signature, an IHDR chunk, one IDAT chunk holding a zlib stream of
 * stored blocks, and an empty IEND. ChunkWriter carries each chunk's running CRC and a sticky
 * success flag through Begin, Data and End, which are called in that order for each chunk. The
 * pixel loop walks the raw scanline stream one position at a time, cuts it into blocks and feeds
 * the Adler-32 sum that closes the stream.
 */
#include "services/png_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {
// The table for the CRC-32 that PNG chunks carry: entry n is n pushed through eight shift-and-xor
// steps.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

const std::array<uint32_t, 256> CrcTable = MakeCrcTable();

// Extends a running CRC byte by byte; the caller gives the start value and applies the final
// inversion, as ChunkWriter does.
uint32_t Crc(uint32_t crc, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

void BigEndian(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// Writes a chunk in pieces: its length, type and data, and a running CRC at the end.
struct ChunkWriter {
    std::FILE* file;
    uint32_t crc = 0xFFFFFFFFu;
    // Once a write fails, ok stays false and the && skips every later fwrite, so WritePng reports
    // the first failure.
    bool ok = true;

    void Begin(uint32_t length, const char type[4]) {
        uint8_t head[8];
        BigEndian(head, length);
        for (int i = 0; i < 4; ++i) {
            head[4 + i] = static_cast<uint8_t>(type[i]);
        }
        ok = ok && std::fwrite(head, 1, 8, file) == 8;
        // The CRC covers the type and data but not the length, so it restarts here from the four
        // type bytes.
        crc = Crc(0xFFFFFFFFu, head + 4, 4);
    }
    void Data(const uint8_t* data, size_t size) {
        ok = ok && std::fwrite(data, 1, size, file) == size;
        crc = Crc(crc, data, size);
    }
    void End() {
        uint8_t tail[4];
        BigEndian(tail, crc ^ 0xFFFFFFFFu);
        ok = ok && std::fwrite(tail, 1, 4, file) == 4;
    }
};
} // namespace

bool WritePng(std::FILE* file, const uint8_t* rgba, uint32_t width, uint32_t height) {
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ChunkWriter chunk{file};
    chunk.ok = std::fwrite(Signature, 1, 8, file) == 8;

    uint8_t header[13] = {};
    BigEndian(header, width);
    BigEndian(header + 4, height);
    header[8] = 8; // bits a channel
    header[9] = 2; // RGB
    chunk.Begin(13, "IHDR");
    chunk.Data(header, sizeof header);
    chunk.End();

    // Each row is a filter byte (0) and its pixels; stored blocks hold up to 65535 bytes.
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    const size_t raw = rowBytes * height;
    // Example: a raw size of 65536 gives (65536 + 65534) / 65535 = 2 blocks, of 65535 bytes and 1
    // byte; a height of 0 still gets one empty final block.
    const size_t blocks = raw == 0 ? 1 : (raw + 65534) / 65535;
    // Two zlib header bytes, five per block header, the raw bytes and four Adler bytes; for a 2 by
    // 2 picture rowBytes is 7, raw is 14 and this is 25.
    const size_t compressed = 2 + blocks * 5 + raw + 4;
    chunk.Begin(static_cast<uint32_t>(compressed), "IDAT");
    const uint8_t zlibHeader[2] = {0x78, 0x01};
    chunk.Data(zlibHeader, 2);
    uint32_t adlerA = 1;
    uint32_t adlerB = 0;
    size_t position = 0; // in the raw stream
    for (size_t block = 0; block < blocks; ++block) {
        const size_t length = raw - position < 65535 ? raw - position : 65535;
        const auto l = static_cast<uint16_t>(length);
        // Only the last block is marked final; then come the length and its complement, each low
        // byte first.
        const uint8_t blockHead[5] = {static_cast<uint8_t>(block + 1 == blocks ? 1 : 0),
                                      static_cast<uint8_t>(l), static_cast<uint8_t>(l >> 8),
                                      static_cast<uint8_t>(~l), static_cast<uint8_t>(~l >> 8)};
        chunk.Data(blockHead, 5);
        // The block's bytes, row by row: a row's filter byte or a run of its pixels.
        size_t left = length;
        while (left > 0) {
            const size_t row = position / rowBytes;
            const size_t column = position % rowBytes;
            uint8_t bytes[3] = {0, 0, 0};
            size_t run = 1;
            if (column > 0) {
                // One colour channel at a time: the RGB byte column - 1 of the row.
                const size_t pixel = (column - 1) / 3;
                const size_t channel = (column - 1) % 3;
                // A run stops at the pixel's end or the block's end, so a block boundary may split
                // a pixel and the next block resumes at the same channel.
                run = std::min<size_t>(3 - channel, left);
                for (size_t i = 0; i < run; ++i) {
                    // The source has 4 bytes a pixel, so the alpha byte is never read.
                    bytes[i] = rgba[(row * width + pixel) * 4 + channel + i];
                }
            }
            chunk.Data(bytes, run);
            for (size_t i = 0; i < run; ++i) {
                adlerA = (adlerA + bytes[i]) % 65521;
                adlerB = (adlerB + adlerA) % 65521;
            }
            position += run;
            left -= run;
        }
    }
    uint8_t adler[4];
    BigEndian(adler, (adlerB << 16) | adlerA);
    chunk.Data(adler, 4);
    chunk.End();

    chunk.Begin(0, "IEND");
    chunk.End();
    return chunk.ok;
}
