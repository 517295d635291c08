// TIFF through libtiff, reading from memory.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

struct TiffSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    char message[256] = "";
};

tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t length) {
    auto* s = static_cast<TiffSource*>(handle);
    if (length <= 0 || s->pos >= s->size) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = s->pos;
    } else if (whence == SEEK_END) {
        base = s->size;
    }
    const std::uint64_t target = base + offset;
    if (target < base) {
        return static_cast<toff_t>(-1);
    }
    // Past the end is allowed, as for a file; reads there return nothing.
    s->pos = static_cast<std::size_t>(std::min<std::uint64_t>(target, SIZE_MAX));
    return target;
}

int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}

// libtiff reads the bytes in place, as from a mapped file, which also takes
// its checks for mapped files: without it, uncompressed 16-bit tiles are
// refused for a byte count that is right.
int tiffMap(thandle_t handle, void** base, toff_t* size) {
    auto* s = static_cast<TiffSource*>(handle);
    if (s->size == 0) {
        return 0;
    }
    // Opened for reading only: libtiff never writes through it.
    *base = const_cast<std::uint8_t*>(s->data);
    *size = s->size;
    return 1;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// Keeps the first error, which names the cause; later ones follow from it.
int tiffError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* s = static_cast<TiffSource*>(user);
    if (s->message[0] == '\0') {
        std::vsnprintf(s->message, sizeof s->message, format, args);
    }
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The most decoded bytes one byte of strip or tile data gives, by the
// compression's best case; 0 where the bound counts rows instead.
std::uint64_t DecodedBytesPerByte(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:  // two bytes repeat one 128 times
            return 64;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:  // a 258-byte match in two bits
            return 1032;
        case COMPRESSION_JPEG:  // two bits per block of 64 samples, fewer chroma blocks
            return 2048;
        case COMPRESSION_LZW:  // a code of 9 to 12 bits gives at most 4096 bytes
            return 4096;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
        case COMPRESSION_CCITTRLEW:
            return 0;  // a row takes at least a bit
        default:
            // Codecs that can describe a uniform area in next to nothing
            // (JBIG, LERC, WebP, ZSTD, ...): no real file packs more.
            return 65536;
    }
}

constexpr std::uint64_t kMostDecodedBytesPerByte = 65536;

struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

Image DecodeTiff(ByteSpan data) {
    TiffSource source;
    source.data = data.data();
    source.size = data.size();
    std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        Refuse("there is not enough memory");
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    // No buffer libtiff needs for a real file is larger than what the file can
    // decode to; a damaged directory must not make it take more.
    const std::uint64_t limit = std::max<std::uint64_t>(
        64 << 20,
        std::min<std::uint64_t>(data.size(), std::uint64_t{1} << 32) * kMostDecodedBytesPerByte);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(limit));
    std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt("TIFF", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                          tiffMap, tiffUnmap, options.get()));
    if (!tiff) {
        Refuse(source.message[0] != '\0' ? source.message : "it is not a TIFF file");
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    CheckDeclaredSize(width, height);
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (const std::uint64_t perByte = DecodedBytesPerByte(compression); perByte == 0) {
        CheckDataCanHold(width, height, height, 8, data.size());
    } else {
        const std::uint64_t rowBytes = (std::uint64_t{width} * samples * bits + 7) / 8;
        CheckDataCanHold(width, height, rowBytes * height, perByte, data.size());
    }
    char why[1024] = "";
    if (TIFFRGBAImageOK(tiff.get(), why) == 0) {
        Refuse(why);
    }
    Image image = Image::ForOverwrite(static_cast<int>(width), static_cast<int>(height));
    // Left unwritten: libtiff writes every pixel when it succeeds.
    const auto raster =
        std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(width) * height);
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.get(), ORIENTATION_TOPLEFT,
                                  1) == 0) {
        Refuse(source.message[0] != '\0' ? source.message : "the image data is damaged");
    }
    // The raster holds premultiplied colour, so over white it gains 255 - alpha.
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* s = raster.get() + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = image.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, out += 3) {
            const unsigned lift = 255u - TIFFGetA(s[x]);
            out[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(s[x]) + lift));
            out[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(s[x]) + lift));
            out[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(s[x]) + lift));
        }
    }
    return image;
}

}  // namespace rw::readers
