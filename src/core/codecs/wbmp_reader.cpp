// Wireless bitmap, type 0: one bit per pixel, 1 white and 0 black, rows
// padded to whole bytes.
#include <cstdint>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

// A multi-byte integer: 7 bits per byte, most significant first, the high bit
// set on every byte but the last. Five bytes already exceed any size we take.
std::uint64_t MultiByte(ByteCursor& in) {
    std::uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t b = in.byte();
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) {
            return value;
        }
    }
    Refuse("it is not a wireless bitmap");
}

}  // namespace

Image DecodeWbmp(ByteSpan data) {
    ByteCursor in(data);
    if (MultiByte(in) != 0) {
        Refuse("only wireless bitmaps of type 0 are supported");
    }
    const std::uint8_t fixedHeader = in.byte();
    if ((fixedHeader & 0x80) != 0) {
        Refuse("wireless bitmaps with extension headers are not supported");
    }
    if (fixedHeader != 0) {
        Refuse("it is not a wireless bitmap");
    }
    const std::uint64_t width = MultiByte(in);
    const std::uint64_t height = MultiByte(in);
    CheckDeclaredSize(width, height);
    const std::uint64_t stride = (width + 7) / 8;
    const ByteSpan bits = in.take(stride * height);

    Image image = Image::ForOverwrite(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = bits.data() + static_cast<std::size_t>(stride) * y;
        std::uint8_t* out = image.row(y);
        for (int x = 0; x < image.width(); ++x, out += 3) {
            const std::uint8_t v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            out[0] = out[1] = out[2] = v;
        }
    }
    return image;
}

}  // namespace rw::readers
