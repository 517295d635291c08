#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/little_endian.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/frame_file.h"
#include "core/codecs/palette_depth.h"
#include "core/codecs/picture_encoders.h"

namespace rw {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr int kMaxRun = 255;

// Runs of one index take two bytes however long they are, so a run of three
// or more is worth breaking an absolute stretch for.
bool RunOfThreeAt(const std::uint8_t* row, int width, int x) {
    return x + 2 < width && row[x] == row[x + 1] && row[x] == row[x + 2];
}

// One row as BI_RLE8 or BI_RLE4: encoded runs (count, index) for repeated
// pixels and absolute stretches (0, count, indices) of at least three pixels,
// padded to a 16-bit boundary, for the rest. Encoded RLE4 runs repeat one
// index in both nibbles.
void EncodeRleRow(const std::uint8_t* row, int width, int bits, Bytes& out) {
    const auto encoded = [&](int count, std::uint8_t index) {
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(bits == 8 ? index : static_cast<std::uint8_t>(index << 4 | index));
    };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < kMaxRun && row[x + run] == row[x]) {
            ++run;
        }
        if (run >= 2) {
            encoded(run, row[x]);
            x += run;
            continue;
        }
        int end = x + 1;
        while (end < width && end - x < kMaxRun && !RunOfThreeAt(row, width, end)) {
            ++end;
        }
        const int count = end - x;
        if (count < 3) {  // absolute mode needs three pixels at least
            for (; x < end; ++x) {
                encoded(1, row[x]);
            }
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(count));
        std::size_t written = 0;
        if (bits == 8) {
            out.insert(out.end(), row + x, row + end);
            written = static_cast<std::size_t>(count);
        } else {
            for (int i = x; i < end; i += 2) {
                const std::uint8_t low = i + 1 < end ? row[i + 1] : 0;
                out.push_back(static_cast<std::uint8_t>(row[i] << 4 | low));
                ++written;
            }
        }
        if (written % 2 != 0) {
            out.push_back(0);
        }
        x = end;
    }
}

Bytes RunLengthPixels(const IndexedImage& indexed, int bits) {
    Bytes out;
    for (int y = indexed.height - 1; y >= 0; --y) {
        EncodeRleRow(&indexed.indices[static_cast<std::size_t>(y) * indexed.width], indexed.width,
                     bits, out);
        out.insert(out.end(), {0, 0});  // end of line
    }
    out.insert(out.end(), {0, 1});  // end of bitmap
    return out;
}

// Rows bottom-up, `bits` per pixel, most significant first, padded to 4 bytes.
Bytes PackedPixels(const IndexedImage& indexed, int bits) {
    const std::size_t stride = (static_cast<std::size_t>(indexed.width) * bits + 31) / 32 * 4;
    Bytes out(stride * indexed.height, 0);
    const int perByte = 8 / bits;
    for (int y = 0; y < indexed.height; ++y) {
        std::uint8_t* row = &out[stride * (indexed.height - 1 - y)];
        for (int x = 0; x < indexed.width; ++x) {
            const int shift = 8 - bits * (x % perByte + 1);
            row[x / perByte] |= static_cast<std::uint8_t>(indexed.at(x, y) << shift);
        }
    }
    return out;
}

Bytes EncodePalette(const Image& image, int dpi, int bits, bool runLength) {
    const IndexedImage indexed = ReduceColours(image, 1 << bits);
    std::uint32_t compression = kBiRgb;
    Bytes pixels;
    if (runLength && bits != 1) {
        compression = bits == 8 ? kBiRle8 : kBiRle4;
        pixels = RunLengthPixels(indexed, bits);
    } else {
        pixels = PackedPixels(indexed, bits);
    }

    const auto colours = static_cast<std::uint32_t>(indexed.palette.size());
    const std::uint32_t offset = kBmpFileHeaderSize + kBmpInfoHeaderSize + 4 * colours;
    Bytes out(offset, 0);
    out.reserve(offset + pixels.size());
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(&out[2], static_cast<std::uint32_t>(offset + pixels.size()));
    PutLe32(&out[10], offset);
    std::uint8_t* info = &out[kBmpFileHeaderSize];
    PutLe32(info + 0, kBmpInfoHeaderSize);
    PutLe32(info + 4, static_cast<std::uint32_t>(image.width()));
    PutLe32(info + 8, static_cast<std::uint32_t>(image.height()));
    PutLe16(info + 12, 1);
    PutLe16(info + 14, static_cast<std::uint16_t>(bits));
    PutLe32(info + 16, compression);
    PutLe32(info + 20, static_cast<std::uint32_t>(pixels.size()));
    const auto ppm = static_cast<std::uint32_t>(PixelsPerMetre(dpi));
    PutLe32(info + 24, ppm);
    PutLe32(info + 28, ppm);
    PutLe32(info + 32, colours);
    std::uint8_t* entry = info + kBmpInfoHeaderSize;
    for (const Rgb& c : indexed.palette) {
        entry[0] = c.blue;
        entry[1] = c.green;
        entry[2] = c.red;
        entry += 4;
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

}  // namespace

Bytes EncodeBmp(const Image& image, int dpi, const ColourDepth& depth, const BmpParams& params) {
    if (image.isEmpty()) {
        throw Error("Cannot save an empty picture as a bitmap.");
    }
    const int bits = StoredBitsPerPixel(depth);
    if (bits != 24) {
        return EncodePalette(image, dpi, bits, params.runLength);
    }
    // Image rows are laid out like 24-bit bitmap rows; only their order differs.
    Bytes out = BmpHeader(image, dpi);
    out.reserve(out.size() + image.stride() * image.height());
    for (int y = image.height() - 1; y >= 0; --y) {
        out.insert(out.end(), image.row(y), image.row(y) + image.stride());
    }
    return out;
}

}  // namespace rw
