#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/base/little_endian.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/palette_depth.h"
#include "core/codecs/picture_encoders.h"
#include "core/image/resolution.h"

namespace rw {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kHeaderPaletteAt = 16;
constexpr int kMaxRun = 63;
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::uint8_t kVgaPaletteMarker = 0x0C;

// One plane of one scan line. A run is 0xC0 | count followed by the byte; a
// single byte below 0xC0 stands for itself, so one at or above needs a run.
void AppendPlaneLine(const std::uint8_t* line, std::size_t size, bool runLength, Bytes& out) {
    if (!runLength) {
        out.insert(out.end(), line, line + size);
        return;
    }
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t value = line[i];
        int run = 1;
        while (i + run < size && run < kMaxRun && line[i + run] == value) {
            ++run;
        }
        if (run > 1 || value >= kRunFlag) {
            out.push_back(static_cast<std::uint8_t>(kRunFlag | run));
        }
        out.push_back(value);
        i += static_cast<std::size_t>(run);
    }
}

// Bit `plane` of every index of row `y`, one bit per pixel, most significant first.
void PackBitPlane(const IndexedImage& indexed, int y, int plane, std::uint8_t* line) {
    for (int x = 0; x < indexed.width; ++x) {
        if ((indexed.at(x, y) >> plane) & 1) {
            line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
}

}  // namespace

Bytes EncodePcx(const Image& image, int dpi, const ColourDepth& depth, const PcxParams& params) {
    if (image.isEmpty()) {
        throw Error("Cannot save an empty picture as PCX.");
    }
    const int bits = StoredBitsPerPixel(depth);
    // 16 colours are four planes of one bit, the layout of EGA cards that every
    // reader knows; 24 bits are red, green and blue planes of a byte each.
    const int planes = bits == 4 ? 4 : bits == 24 ? 3 : 1;
    const int bitsPerPlane = bits == 1 || bits == 4 ? 1 : 8;
    const std::size_t bytesPerLine =
        (static_cast<std::size_t>(image.width()) * bitsPerPlane + 15) / 16 * 2;

    IndexedImage indexed;
    if (bits != 24) {
        indexed = ReduceColours(image, 1 << bits);
    }

    Bytes out(kHeaderSize, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 3.0 and later, with a 256-colour palette when 8 bits
    out[2] = params.runLength ? 1 : 0;
    out[3] = static_cast<std::uint8_t>(bitsPerPlane);
    PutLe16(&out[8], static_cast<std::uint16_t>(image.width() - 1));
    PutLe16(&out[10], static_cast<std::uint16_t>(image.height() - 1));
    PutLe16(&out[12], static_cast<std::uint16_t>(ClampDpi(dpi)));
    PutLe16(&out[14], static_cast<std::uint16_t>(ClampDpi(dpi)));
    if (bits <= 4) {
        std::uint8_t* entry = &out[kHeaderPaletteAt];
        for (const Rgb& c : indexed.palette) {
            *entry++ = c.red;
            *entry++ = c.green;
            *entry++ = c.blue;
        }
    }
    out[65] = static_cast<std::uint8_t>(planes);
    PutLe16(&out[66], static_cast<std::uint16_t>(bytesPerLine));
    PutLe16(&out[68], 1);  // colour or black and white, not grey

    std::vector<std::uint8_t> line(bytesPerLine);
    for (int y = 0; y < image.height(); ++y) {
        for (int plane = 0; plane < planes; ++plane) {
            std::fill(line.begin(), line.end(), 0);
            if (bits == 24) {
                const std::uint8_t* p = image.row(y) + (2 - plane);  // red first
                for (int x = 0; x < image.width(); ++x, p += 3) {
                    line[x] = *p;
                }
            } else if (bits == 8) {
                std::copy_n(&indexed.indices[static_cast<std::size_t>(y) * image.width()],
                            image.width(), line.begin());
            } else {
                PackBitPlane(indexed, y, plane, line.data());
            }
            AppendPlaneLine(line.data(), line.size(), params.runLength, out);
        }
    }

    if (bits == 8) {
        out.push_back(kVgaPaletteMarker);
        std::size_t at = out.size();
        out.resize(at + 256 * 3, 0);
        for (const Rgb& c : indexed.palette) {
            out[at++] = c.red;
            out[at++] = c.green;
            out[at++] = c.blue;
        }
    }
    return out;
}

}  // namespace rw
