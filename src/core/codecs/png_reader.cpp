// PNG through libpng. Its fatal errors longjmp back to a setjmp; as in the
// JPEG reader, each setjmp sits in a C-style function with only trivially
// destructible locals that returns false on failure, and the caller throws.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char message[256] = "";
    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, std::size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > r->size - r->pos) {
        png_error(png, "the file is truncated");
    }
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    unsigned fileBits = 0;  // per pixel as stored: depth x channels
    bool alpha = false;     // rows come as BGRA, else BGR
    int passes = 1;
};

// Reads the header and asks for 8-bit BGR or BGRA rows; allocates nothing of
// the picture's size.
bool readPngHeader(PngReader* r, PngLayout* layout) {
    if (setjmp(png_jmpbuf(r->png)) != 0) {
        return false;
    }
    png_set_read_fn(r->png, r, pngRead);
    png_read_info(r->png, r->info);
    layout->width = png_get_image_width(r->png, r->info);
    layout->height = png_get_image_height(r->png, r->info);
    layout->fileBits =
        unsigned{png_get_bit_depth(r->png, r->info)} * png_get_channels(r->png, r->info);
    const int colourType = png_get_color_type(r->png, r->info);
    layout->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                    png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
    png_set_expand(r->png);  // palette to RGB, grey to 8 bits, tRNS to alpha
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_bgr(r->png);
    layout->passes = png_set_interlace_handling(r->png);
    return true;
}

// Reads every row into `image` (rows of `stride` bytes); with alpha the rows go
// through `buffer` (one row, or all rows when interlaced) and are composed
// over white.
bool decodePng(PngReader* r, const PngLayout* layout, std::uint8_t* pixels, std::size_t stride,
               std::uint8_t* buffer) {
    if (setjmp(png_jmpbuf(r->png)) != 0) {
        return false;
    }
    png_read_update_info(r->png, r->info);
    const std::size_t width = layout->width;
    const std::size_t channels = layout->alpha ? 4 : 3;
    if (png_get_channels(r->png, r->info) != channels ||
        png_get_rowbytes(r->png, r->info) != width * channels) {
        png_error(r->png, "the PNG layout is not supported");
    }
    for (int pass = 0; pass < layout->passes; ++pass) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            std::uint8_t* out = pixels + static_cast<std::size_t>(y) * stride;
            if (!layout->alpha) {
                png_read_row(r->png, out, nullptr);
                continue;
            }
            std::uint8_t* row = buffer + (layout->passes > 1 ? y * width * 4 : 0);
            png_read_row(r->png, row, nullptr);
            if (pass == layout->passes - 1) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* s = row + 4 * x;
                    out[3 * x] = OverWhite(s[0], s[3]);
                    out[3 * x + 1] = OverWhite(s[1], s[3]);
                    out[3 * x + 2] = OverWhite(s[2], s[3]);
                }
            }
        }
    }
    png_read_end(r->png, nullptr);
    return true;
}

}  // namespace

Image DecodePng(ByteSpan data) {
    PngReader reader;
    reader.data = data.data();
    reader.size = data.size();
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        Refuse("it is not a PNG file");
    }
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (reader.png == nullptr) {
        Refuse("there is not enough memory");
    }
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr) {
        Refuse("there is not enough memory");
    }
    PngLayout layout;
    if (!readPngHeader(&reader, &layout)) {
        Refuse(reader.message);
    }
    CheckDeclaredSize(layout.width, layout.height);
    // Deflate gives at most 1032 bytes for one (a 258-byte match in two bits),
    // and the scanlines hold at least the pixels' bits.
    CheckDataCanHold(layout.width, layout.height,
                     (std::uint64_t{layout.width} * layout.height * layout.fileBits + 7) / 8, 1032,
                     data.size());
    Image image =
        Image::ForOverwrite(static_cast<int>(layout.width), static_cast<int>(layout.height));
    // Every pass writes its pixels before the last one reads them all.
    std::unique_ptr<std::uint8_t[]> buffer;
    if (layout.alpha) {
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(layout.width) * 4 * (layout.passes > 1 ? layout.height : 1));
    }
    if (!decodePng(&reader, &layout, image.bits(), image.stride(), buffer.get())) {
        Refuse(reader.message);
    }
    return image;
}

}  // namespace rw::readers
