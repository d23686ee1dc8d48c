// The frame dump's PNG files, checked with zlib: chunk CRCs, the stream's Adler checksum and
// the pixels that come out of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>
#include <zlib.h>

#include "services/png_writer.h"

namespace {
// PNG stores its lengths, sizes and CRCs most significant byte first.
uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The chunks of a PNG file; fails the test on a bad signature or CRC.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Each chunk is a length, a type, the data and a CRC, so 12 bytes surround the data. The CRC
// covers the type and the data, which start at at + 4.
std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& file) {
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(file.size(), 8u);
    EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));
    std::vector<Chunk> chunks;
    // Reading stops once fewer than 12 bytes remain.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian(&file[at]);
        EXPECT_LE(at + 12 + length, file.size());
        const uLong crc = crc32(0, &file[at + 4], 4 + length);
        EXPECT_EQ(crc, BigEndian(&file[at + 8 + length])) << "chunk at " << at;
        chunks.push_back({std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                      file.begin() + static_cast<std::ptrdiff_t>(at + 8)),
                          std::vector<uint8_t>(&file[at + 8], &file[at + 8] + length)});
        at += 12 + length;
    }
    return chunks;
}

std::vector<uint8_t> Written(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(WritePng(file, rgba.data(), width, height));
    // ftell right after the write gives the size only if WritePng leaves the position at the end
    // of what it wrote.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

TEST(PngWriter, PixelsComeBackWithoutAlpha) {
    // Sizes whose rows straddle the 65535-byte blocks in every way, and a single pixel.
    const struct {
        uint32_t width;
        uint32_t height;
    } sizes[] = {{1, 1}, {7, 3}, {800, 600}, {21845, 2}, {1, 43691}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<uint8_t> rgba(static_cast<size_t>(size.width) * size.height * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            rgba[i] = static_cast<uint8_t>(i * 7 + i / 4093);
        }
        const std::vector<Chunk> chunks = ReadChunks(Written(rgba, size.width, size.height));
        // Exactly three chunks means all pixel data sits in a single IDAT.
        ASSERT_EQ(chunks.size(), 3u);
        ASSERT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(BigEndian(&chunks[0].data[0]), size.width);
        EXPECT_EQ(BigEndian(&chunks[0].data[4]), size.height);
        EXPECT_EQ(chunks[0].data[8], 8);
        // Colour type 2 with a depth of 8 is three bytes per pixel.
        EXPECT_EQ(chunks[0].data[9], 2); // RGB
        ASSERT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");

        // Each row is preceded by one filter byte.
        const size_t rowBytes = static_cast<size_t>(size.width) * 3 + 1;
        std::vector<uint8_t> raw(rowBytes * size.height);
        uLongf rawSize = raw.size();
        // uncompress checks the zlib stream's Adler-32. The equal size below shows that the stream
        // holds no more and no less than the rows.
        ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[1].data.data(), chunks[1].data.size()),
                  Z_OK);
        ASSERT_EQ(rawSize, raw.size());
        for (uint32_t y = 0; y < size.height; ++y) {
            // Filter 0 stores bytes unchanged, so the raw rows can be compared directly with the
            // input.
            ASSERT_EQ(raw[y * rowBytes], 0) << "filter of row " << y;
            for (uint32_t x = 0; x < size.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // Only the first three bytes of each RGBA pixel are compared, since the alpha
                    // byte is not written.
                    ASSERT_EQ(raw[y * rowBytes + 1 + x * 3 + c],
                              rgba[(static_cast<size_t>(y) * size.width + x) * 4 + c])
                        << "pixel " << x << ", " << y;
                }
            }
        }
    }
}
} // namespace
