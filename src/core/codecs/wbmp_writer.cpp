#include <cstdint>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/picture_encoders.h"

namespace rw {
namespace {

// A multi-byte integer: 7 bits per byte, most significant first, the high bit
// set on every byte but the last.
void AppendMultiByte(std::uint32_t value, Bytes& out) {
    int shift = 28;
    while (shift > 0 && (value >> shift) == 0) {
        shift -= 7;
    }
    for (; shift > 0; shift -= 7) {
        out.push_back(static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F)));
    }
    out.push_back(static_cast<std::uint8_t>(value & 0x7F));
}

}  // namespace

Bytes EncodeWbmp(const Image& image) {
    if (image.isEmpty()) {
        throw Error("Cannot save an empty picture as a wireless bitmap.");
    }
    // Index 1 of the black-and-white palette is white, the colour of a set bit.
    const IndexedImage indexed = ReduceColours(image, 2);
    Bytes out = {0, 0};  // type 0, fixed header 0
    AppendMultiByte(static_cast<std::uint32_t>(image.width()), out);
    AppendMultiByte(static_cast<std::uint32_t>(image.height()), out);
    const std::size_t header = out.size();
    const std::size_t stride = (static_cast<std::size_t>(image.width()) + 7) / 8;
    out.resize(header + stride * image.height(), 0);
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = &out[header + stride * y];
        for (int x = 0; x < image.width(); ++x) {
            if (indexed.at(x, y) != 0) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return out;
}

}  // namespace rw
