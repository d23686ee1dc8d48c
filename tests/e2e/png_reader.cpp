/*
 * Decodes 8-bit RGB, non-interlaced PNG files into one 0xRRGGBB value per pixel. ReadPng loads the
 * whole file, checks the signature and walks the chunks, verifying each CRC. It takes the size
 * from IHDR, joins every IDAT body in order and stops at IEND. The joined data is inflated with
 * zlib into a buffer sized for exactly the filtered rows, and Unfilter undoes each row's filter in
 * place. Finally each pixel's byte triple is packed into PngPicture. BigEndian reads the chunk
 * lengths, CRCs and dimensions, and Paeth serves filter 4.
 */
#include "e2e/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
// PNG stores multi-byte integers most significant byte first: bytes 00 00 01 00 read as 256.
uint32_t BigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The Paeth predictor of the PNG row filters.
uint8_t Paeth(int a, int b, int c) {
    // With a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so neither a nor b wins and c (15) is
    // returned; ties go to a, then b.
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(a);
    }
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filters in place; false on an unknown filter.
bool Unfilter(std::vector<uint8_t>& data, uint32_t width, uint32_t height) {
    // Three bytes per pixel; each row in data is one filter-type byte followed by stride bytes.
    const size_t stride = size_t{width} * 3;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = data.data() + y * (stride + 1);
        const uint8_t* above = y > 0 ? row - (stride + 1) : nullptr;
        const uint8_t filter = row[0];
        uint8_t* px = row + 1;
        const uint8_t* up = above != nullptr ? above + 1 : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // a reads px[i - 3], which this loop has already unfiltered because i ascends;
            // predictions must use reconstructed bytes, so the loop order matters. The first pixel
            // of a row and the whole first row use 0 for missing neighbours.
            const int a = i >= 3 ? px[i - 3] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c = i >= 3 && up != nullptr ? up[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
            case 0:
                predicted = 0;
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // Integer division floors: a=3, b=4 predicts 3.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = Paeth(a, b, c);
                break;
            default:
                return false;
            }
            // Filtered bytes are deltas modulo 256, so the addition wraps through uint8_t.
            px[i] = static_cast<uint8_t>(px[i] + predicted);
        }
    }
    return true;
}
} // namespace

bool ReadPng(const std::string& path, PngPicture& picture) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and fails the signature check below.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(Signature, Signature + 8, bytes.begin())) {
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    bool header = false;
    bool ended = false;
    std::vector<uint8_t> compressed;
    size_t at = 8;
    while (!ended) {
        // Each chunk needs at least 12 bytes: length, type and CRC.
        if (bytes.size() - at < 12) {
            return false;
        }
        const uint32_t length = BigEndian(&bytes[at]);
        // Written as a subtraction so that a huge length cannot wrap the sum at + length + 12.
        if (length > bytes.size() - at - 12) {
            return false;
        }
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* body = type + 4;
        // The CRC covers the 4-byte type and the body, but not the length field.
        const uLong crc = crc32(0, type, length + 4);
        if (crc != BigEndian(body + length)) {
            return false;
        }
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            // 8 bits, colour type 2 (RGB), deflate, standard filters, no interlace.
            if (header || length != 13 || body[8] != 8 || body[9] != 2 || body[10] != 0 ||
                body[11] != 0 || body[12] != 0) {
                return false;
            }
            width = BigEndian(body);
            height = BigEndian(body + 4);
            header = true;
        } else if (name == "IDAT") {
            // Image data may be split across several IDAT chunks; they form one zlib stream only
            // when joined in order.
            compressed.insert(compressed.end(), body, body + length);
        } else if (name == "IEND") {
            // Chunks other than IHDR, IDAT and IEND are skipped after their CRC check.
            ended = true;
        }
        at += size_t{length} + 12;
    }
    if (!header || width == 0 || height == 0 || width > 16384 || height > 16384) {
        return false;
    }
    // Width 2 and height 3 give rows of 2*3+1 = 7 bytes, so 21 bytes are expected.
    const size_t expected = (size_t{width} * 3 + 1) * height;
    // One spare byte lets an oversized stream show itself: it either fills the spare byte or makes
    // uncompress fail, and both are rejected.
    std::vector<uint8_t> data(expected + 1);
    uLongf produced = static_cast<uLongf>(data.size());
    if (uncompress(data.data(), &produced, compressed.data(),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        produced != expected) {
        return false;
    }
    data.resize(expected);
    if (!Unfilter(data, width, height)) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* px = data.data() + y * (size_t{width} * 3 + 1) + 1;
        for (uint32_t x = 0; x < width; ++x, px += 3) {
            picture.pixels[size_t{y} * width + x] =
                (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
        }
    }
    return true;
}
