// The end-to-end tests' PNG reader against the program's own writer: what one writes the other
// reads back pixel for pixel, and a damaged file is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "e2e/png_reader.h"
#include "services/png_writer.h"

namespace {
// Every file lands in gtest's temporary folder. A name used again, such as "bad", overwrites the
// previous file.
std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "/png_reader_" + name;
}

// Fills rgba with a byte pattern that differs from pixel to pixel, writes it, and hands back both
// the path and the pixels for comparison.
std::string Written(uint32_t width, uint32_t height, std::vector<uint8_t>& rgba) {
    rgba.resize(size_t{width} * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<uint8_t>(i * 7 + i / 13);
    }
    const std::string path = TempPath(std::to_string(width) + "x" + std::to_string(height));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning
    // void.
    EXPECT_NE(file, nullptr);
    EXPECT_TRUE(WritePng(file, rgba.data(), width, height));
    std::fclose(file);
    return path;
}

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Saved(const std::string& name, const std::string& bytes) {
    const std::string path = TempPath(name);
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Sets a byte of the IHDR body (which starts at 16) and mends the chunk's CRC.
std::string WithHeaderByte(std::string png, size_t at, char value) {
    png[16 + at] = value;
    // The CRC covers the 4-byte type at offset 12 plus the 13-byte body, which is 17 bytes. It is
    // stored big-endian right after the body, at 16 + 13 = 29.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return png;
}

TEST(PngReader, ReadsBackWhatTheWriterWrote) {
    // One small picture, and one whose pixels take several stored blocks.
    for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{3, 2}, {301, 257}}) {
        std::vector<uint8_t> rgba;
        PngPicture picture;
        ASSERT_TRUE(ReadPng(Written(width, height, rgba), picture));
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        ASSERT_EQ(picture.pixels.size(), size_t{width} * height);
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            // Each pixel the reader returns is 0xRRGGBB; the writer's alpha byte plays no part.
            const uint32_t expected =
                (uint32_t{rgba[i * 4]} << 16) | (uint32_t{rgba[i * 4 + 1]} << 8) | rgba[i * 4 + 2];
            ASSERT_EQ(picture.pixels[i], expected) << "pixel " << i;
        }
    }
}

TEST(PngReader, RefusesADamagedFile) {
    std::vector<uint8_t> rgba;
    const std::string good = Bytes(Written(40, 30, rgba));
    std::string flipped = good;
    // Flipping one bit in the middle of the file breaks a checksum while keeping the size.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
    // Header bytes 4 to 7 hold the height big-endian, so setting byte 7 to 31 makes the 30-row
    // picture one row taller. Byte 8 is the bit depth, 9 the colour type and 12 the interlace
    // method. Cutting 12 bytes drops the empty end chunk: its length, type and CRC.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another signature", "GIF89a" + good.substr(6)},
        {"cut in its pixel data", good.substr(0, good.size() / 2)},
        {"without its end chunk", good.substr(0, good.size() - 12)},
        {"a byte changed (checksum)", flipped},
        {"RGBA", WithHeaderByte(good, 9, 6)},
        {"16 bits a channel", WithHeaderByte(good, 8, 16)},
        {"interlaced", WithHeaderByte(good, 12, 1)},
        {"taller than its pixel data", WithHeaderByte(good, 7, 31)},
    };
    for (const auto& c : cases) {
        PngPicture picture;
        EXPECT_FALSE(ReadPng(Saved("bad", c.bytes), picture)) << c.what;
    }
    PngPicture picture;
    EXPECT_FALSE(ReadPng(TempPath("missing"), picture));
    // The good bytes go through the same Saved path, so every refusal above comes from the damage.
    EXPECT_TRUE(ReadPng(Saved("good", good), picture)) << "the damage is the only difference";
}
} // namespace
