// TIFF on libtiff, written through client procedures into a growing buffer.
// libtiff reports failures by return values and sends the text to an error
// handler of this one open file, so nothing jumps here.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/picture_encoders.h"
#include "core/image/resolution.h"

namespace rw {
namespace {

// The handle libtiff passes to every client procedure below. bytes is the whole file so far,
// position is the offset of the next read or write, and message keeps the first error text. If
// libtiff fails without calling the error handler, fail still has the default text to report.
struct MemoryFile {
    Bytes bytes;
    std::uint64_t position = 0;
    char message[256] = "unknown error";
    bool failed = false;
};

// Casts the handle back. This is only valid because EncodeTiff passes the address of its
// MemoryFile both as the client data and as the error handler's user data.
MemoryFile& fileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

// Reads from position, clamped to what has been written so far. At or past the end it returns 0.
// Example: with 100 bytes and position 90, a request for 20 copies 10 and leaves position at 100.
tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    if (size <= 0 || file.position >= file.bytes.size()) {
        return 0;
    }
    const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size),
                                               file.bytes.size() - file.position);
    std::memcpy(buffer, file.bytes.data() + file.position, count);
    file.position += count;
    return static_cast<tmsize_t>(count);
}

// Writes at position and grows the buffer when the write ends past it. If a seek went past the
// end, resize fills the gap with zeros. Example: 10 bytes, position 12, writing 4 gives 16 bytes,
// with bytes 10 and 11 zero. Running out of memory returns -1, so libtiff sees a failed write
// rather than an exception crossing its C code.
tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    if (size <= 0) {
        return 0;
    }
    const std::uint64_t end = file.position + static_cast<std::uint64_t>(size);
    try {
        if (end > file.bytes.size()) {
            file.bytes.resize(end);
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file.bytes.data() + file.position, buffer, static_cast<std::size_t>(size));
    file.position = end;
    return size;
}

// No bounds check: position may go past the end. Only a later write makes the buffer that long,
// and a read there returns 0. An unknown whence returns all ones as the failure value.
toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = fileOf(handle);
    switch (whence) {
        case SEEK_SET:
            file.position = offset;
            break;
        case SEEK_CUR:
            file.position += offset;
            break;
        case SEEK_END:
            file.position = file.bytes.size() + offset;
            break;
        default:
            return static_cast<toff_t>(-1);
    }
    return file.position;
}

toff_t sizeOfMemory(thandle_t handle) {
    return fileOf(handle).bytes.size();
}

// Nothing to release: the bytes stay in the MemoryFile so that EncodeTiff can return them after
// TIFFClose.
int closeMemory(thandle_t) {
    return 0;
}

// Refusing the mapping makes libtiff go through readMemory. The "m" in the open mode already asks
// for no mapping.
int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

// Only the first message is formatted and failed is set once. Later errors, which usually follow
// from the first, leave the text alone.
int keepFirstError(TIFF*, void* handle, const char*, const char* format, va_list args) {
    MemoryFile& file = fileOf(handle);
    if (!file.failed) {
        std::vsnprintf(file.message, sizeof file.message, format, args);
        file.failed = true;
    }
    return 1;
}

// Warnings are dropped and do not set failed, so they never stop the encoding.
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// What one row of the file holds.
enum class RowKind { Bilevel, Grey4, Grey8, Grey16, Rgb, Palette4, Palette8, Cmyk, YCbCr, Lab };

// kind decides the bytes per row and RowMaker's conversion. photometric is the tag value written.
// inverted flips grey and bilevel values so that white is stored as zero.
struct TiffLayout {
    RowKind kind = RowKind::Rgb;
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    bool inverted = false;  // white is zero
};

bool isCcitt(TiffCompression compression) {
    return compression == TiffCompression::CCITT1D || compression == TiffCompression::G3FAX1D ||
           compression == TiffCompression::G3FAX2D || compression == TiffCompression::G4FAX;
}

bool isJpeg(TiffCompression compression) {
    return compression == TiffCompression::OLDJPEG || compression == TiffCompression::JPEG;
}

// First maps the requested photometric to a layout, then lets the compression override it. Grey
// depths other than 1, 4 and 16 fall back to 8 bits, and RGB ignores the depth. Example: RGB with
// G4FAX becomes Bilevel, MINISWHITE and inverted. BLACKISZERO with G4FAX stays MINISBLACK and not
// inverted.
TiffLayout chooseLayout(const ColourDepth& depth, const TiffParams& params) {
    const int bits = depth.bitsPerSample;
    TiffLayout layout;
    switch (params.photometric) {
        case TiffPhotometric::WHITEISZERO:
        case TiffPhotometric::BLACKISZERO:
            layout.inverted = params.photometric == TiffPhotometric::WHITEISZERO;
            layout.photometric = layout.inverted ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
            layout.kind = bits == 1    ? RowKind::Bilevel
                          : bits == 4  ? RowKind::Grey4
                          : bits == 16 ? RowKind::Grey16
                                       : RowKind::Grey8;
            break;
        case TiffPhotometric::RGB:
            break;
        case TiffPhotometric::RGBPALETTE:
            layout.photometric = PHOTOMETRIC_PALETTE;
            layout.kind = bits <= 4 ? RowKind::Palette4 : RowKind::Palette8;
            break;
        case TiffPhotometric::TRANSPMASK:
            // A transparency mask is one bit, 1 where the picture shows: the
            // bright pixels of the black-and-white picture.
            layout.photometric = PHOTOMETRIC_MASK;
            layout.kind = RowKind::Bilevel;
            break;
        case TiffPhotometric::CMYK:
            layout.photometric = PHOTOMETRIC_SEPARATED;
            layout.kind = RowKind::Cmyk;
            break;
        case TiffPhotometric::YCBCR:
            layout.photometric = PHOTOMETRIC_YCBCR;
            layout.kind = RowKind::YCbCr;
            break;
        case TiffPhotometric::CIELAB:
            layout.photometric = PHOTOMETRIC_CIELAB;
            layout.kind = RowKind::Lab;
            break;
    }
    if (isCcitt(params.compression)) {
        // The fax codings hold one bit per pixel whatever depth was asked;
        // white is zero as on a fax unless black is asked to be.
        layout.kind = RowKind::Bilevel;
        // A transparency mask keeps PHOTOMETRIC_MASK and its uninverted bits even under fax
        // coding.
        if (layout.photometric != PHOTOMETRIC_MINISBLACK &&
            layout.photometric != PHOTOMETRIC_MASK) {
            layout.photometric = PHOTOMETRIC_MINISWHITE;
            layout.inverted = true;
        }
    } else if (isJpeg(params.compression)) {
        // JPEG holds 8-bit samples and no palettes or masks. YCbCr is made by
        // libtiff's codec from RGB rows; CIELAB's signed a* and b* would wrap
        // around zero in the JPEG coder, so it goes as RGB.
        switch (layout.kind) {
            case RowKind::Bilevel:
            case RowKind::Grey4:
            case RowKind::Grey16:
                layout.kind = RowKind::Grey8;
                // A mask has no 8-bit form, so it becomes plain black-is-zero grey. WHITEISZERO
                // keeps its inversion.
                if (layout.photometric == PHOTOMETRIC_MASK) {
                    layout.photometric = PHOTOMETRIC_MINISBLACK;
                }
                break;
            case RowKind::Palette4:
            case RowKind::Palette8:
            case RowKind::Lab:
                layout.kind = RowKind::Rgb;
                layout.photometric = PHOTOMETRIC_RGB;
                break;
            // photometric stays YCbCr while the rows are RGB. setTags sees PHOTOMETRIC_YCBCR with
            // JPEG and sets JPEGCOLORMODE_RGB so that libtiff converts.
            case RowKind::YCbCr:
                layout.kind = RowKind::Rgb;
                break;
            default:
                break;
        }
    }
    return layout;
}

struct SampleFormat {
    std::uint16_t samples;
    std::uint16_t bits;
};

// Samples per pixel and bits per sample. The three 8-bit sample kinds leave the switch and share
// the last return.
SampleFormat sampleFormat(RowKind kind) {
    switch (kind) {
        case RowKind::Bilevel:
            return {1, 1};
        case RowKind::Grey4:
        case RowKind::Palette4:
            return {1, 4};
        case RowKind::Grey8:
        case RowKind::Palette8:
            return {1, 8};
        case RowKind::Grey16:
            return {1, 16};
        case RowKind::Cmyk:
            return {4, 8};
        case RowKind::Rgb:
        case RowKind::YCbCr:
        case RowKind::Lab:
            break;
    }
    return {3, 8};
}

std::size_t rowBytes(RowKind kind, int width) {
    const SampleFormat format = sampleFormat(kind);
    // Rounds up to whole bytes. Example: 10 bilevel pixels take (10 + 7) / 8 = 2 bytes, and 5
    // four-bit pixels take (20 + 7) / 8 = 3.
    return (static_cast<std::size_t>(width) * format.samples * format.bits + 7) / 8;
}

std::uint16_t compressionTag(TiffCompression compression) {
    switch (compression) {
        case TiffCompression::UNCOMPRESSED:
            break;
        case TiffCompression::CCITT1D:
            return COMPRESSION_CCITTRLE;
        case TiffCompression::G3FAX1D:
        case TiffCompression::G3FAX2D:
            return COMPRESSION_CCITTFAX3;
        case TiffCompression::G4FAX:
            return COMPRESSION_CCITTFAX4;
        case TiffCompression::LZW:
            return COMPRESSION_LZW;
        // No maintained encoder writes old-style JPEG (compression 6, which
        // readers handle each their own way); new-style JPEG takes its place.
        case TiffCompression::OLDJPEG:
        case TiffCompression::JPEG:
            return COMPRESSION_JPEG;
        case TiffCompression::PACKBITS:
            return COMPRESSION_PACKBITS;
    }
    // UNCOMPRESSED and any value not listed are written without compression.
    return COMPRESSION_NONE;
}

std::uint8_t luminance(const std::uint8_t* bgr) {
    // Weights 29, 150 and 77 add up to 256, and the 128 rounds before the shift. The input is in
    // blue, green, red order. White gives (256 * 255 + 128) >> 8 = 255.
    return static_cast<std::uint8_t>((29 * bgr[0] + 150 * bgr[1] + 77 * bgr[2] + 128) >> 8);
}

std::uint8_t clampByte(double v) {
    // Rounds to nearest before clamping, so 254.6 gives 255 and -3 gives 0.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// CIE L*a*b* of an sRGB colour, D65 white, as 8-bit TIFF holds it: L* scaled
// from 0..100 to 0..255, a* and b* signed bytes.
class LabConverter {
public:
    // Tabulates the sRGB decoding curve once per byte value, so convert only looks up the 256
    // linear values.
    LabConverter() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            linear_[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
    }
    // Linear RGB goes to XYZ through the sRGB matrix, with X and Z divided by the white point (Y's
    // white is 1). White gives fy = 1 and L* = 100, stored as 255. a* and b* are clamped to
    // -128..127 and stored as two's-complement bytes.
    void convert(const std::uint8_t* bgr, std::uint8_t* lab) const {
        const double r = linear_[bgr[2]];
        const double g = linear_[bgr[1]];
        const double b = linear_[bgr[0]];
        const double fx = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / kWhiteX);
        const double fy = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
        const double fz = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / kWhiteZ);
        lab[0] = clampByte((116.0 * fy - 16.0) * 255.0 / 100.0);
        lab[1] = static_cast<std::uint8_t>(
            static_cast<std::int8_t>(std::clamp(std::lround(500.0 * (fx - fy)), -128L, 127L)));
        lab[2] = static_cast<std::uint8_t>(
            static_cast<std::int8_t>(std::clamp(std::lround(200.0 * (fy - fz)), -128L, 127L)));
    }

private:
    static constexpr double kWhiteX = 0.95047;
    static constexpr double kWhiteZ = 1.08883;
    // The CIE companding function: a cube root above epsilon and the linear segment below it, so
    // very dark colours do not get an infinite slope.
    static double f(double t) {
        constexpr double kEpsilon = 216.0 / 24389.0;
        constexpr double kKappa = 24389.0 / 27.0;
        return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
    }
    double linear_[256];
};

// Fills the file's rows from the picture, one row kind each.
class RowMaker {
public:
    // Does the costly per-picture work once, before any row is made. Bilevel reduces to two
    // colours and gives each palette entry a bit. Palette kinds reduce to 16 or 256 colours. Lab
    // builds its table. Only a reference to image is kept, so the picture must outlive the
    // RowMaker.
    RowMaker(const Image& image, const TiffLayout& layout) : image_(image), layout_(layout) {
        switch (layout.kind) {
            case RowKind::Bilevel:
                indexed_ = ReduceColours(image, 2);
                for (const Rgb& c : indexed_.palette) {
                    const std::uint8_t bgr[3] = {c.blue, c.green, c.red};
                    const bool white = luminance(bgr) >= 128;
                    // A bright entry gives 1 unless the layout is inverted. Under MINISWHITE,
                    // white is stored as 0 and black as 1.
                    bitOf_.push_back(white != layout.inverted ? 1 : 0);
                }
                break;
            case RowKind::Palette4:
            case RowKind::Palette8:
                indexed_ = ReduceColours(image, layout.kind == RowKind::Palette4 ? 16 : 256);
                break;
            case RowKind::Lab:
                lab_ = std::make_unique<LabConverter>();
                break;
            default:
                break;
        }
    }

    const IndexedImage& indexed() const { return indexed_; }

    // Fills one file row at out, which must hold rowBytes(kind, width) bytes. The packed kinds are
    // cleared first because their bits are ORed in.
    void make(int y, std::uint8_t* out) const {
        const std::uint8_t* p = image_.row(y);
        const int width = image_.width();
        switch (layout_.kind) {
            case RowKind::Bilevel:
                std::memset(out, 0, rowBytes(RowKind::Bilevel, width));
                for (int x = 0; x < width; ++x) {
                    if (bitOf_[indexed_.at(x, y)] != 0) {
                        // Most significant bit first: pixel 9 sets bit 0x40 of byte 1.
                        out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    }
                }
                break;
            case RowKind::Grey4:
                std::memset(out, 0, rowBytes(RowKind::Grey4, width));
                for (int x = 0; x < width; ++x, p += 3) {
                    // Even pixels take the high nibble and odd ones the low nibble, using the top
                    // four bits of the grey.
                    out[x / 2] |= static_cast<std::uint8_t>((grey(p) >> 4) << (x % 2 == 0 ? 4 : 0));
                }
                break;
            case RowKind::Grey8:
                for (int x = 0; x < width; ++x, p += 3) {
                    out[x] = grey(p);
                }
                break;
            case RowKind::Grey16:
                for (int x = 0; x < width; ++x, p += 3) {
                    // Multiplying by 257 spreads 0..255 over the full 0..65535, with 255 giving
                    // 65535.
                    const auto v = static_cast<std::uint16_t>(grey(p) * 257);
                    std::memcpy(out + 2 * x, &v, 2);  // libtiff writes native byte order
                }
                break;
            case RowKind::Rgb:
                // The picture's rows hold blue, green, red, and TIFF wants red, green, blue.
                for (int x = 0; x < width; ++x, p += 3, out += 3) {
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                }
                break;
            case RowKind::Palette4:
                std::memset(out, 0, rowBytes(RowKind::Palette4, width));
                for (int x = 0; x < width; ++x) {
                    out[x / 2] |=
                        static_cast<std::uint8_t>(indexed_.at(x, y) << (x % 2 == 0 ? 4 : 0));
                }
                break;
            case RowKind::Palette8:
                // The reduced picture's indices are one byte each and row-major, so a row copies
                // straight in.
                std::memcpy(out, &indexed_.indices[static_cast<std::size_t>(y) * width], width);
                break;
            case RowKind::Cmyk:
                for (int x = 0; x < width; ++x, p += 3, out += 4) {
                    cmyk(p, out);
                }
                break;
            case RowKind::YCbCr:
                for (int x = 0; x < width; ++x, p += 3, out += 3) {
                    const double b = p[0];
                    const double g = p[1];
                    const double r = p[2];
                    // Full-range BT.601 coefficients as JPEG uses them. A grey of 128 gives Y 128,
                    // Cb 128 and Cr 128.
                    out[0] = clampByte(0.299 * r + 0.587 * g + 0.114 * b);
                    out[1] = clampByte(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b);
                    out[2] = clampByte(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b);
                }
                break;
            case RowKind::Lab:
                for (int x = 0; x < width; ++x, p += 3, out += 3) {
                    lab_->convert(p, out);
                }
                break;
        }
    }

private:
    std::uint8_t grey(const std::uint8_t* bgr) const {
        const std::uint8_t v = luminance(bgr);
        // Inverted layouts store 255 minus the luminance, so white becomes 0.
        return layout_.inverted ? static_cast<std::uint8_t>(255 - v) : v;
    }

    // K = 255 - max(R, G, B), C = (255 - R - K) / (255 - K) * 255, and so on;
    // TIFF holds ink amounts, 0 is none.
    static void cmyk(const std::uint8_t* bgr, std::uint8_t* out) {
        // Example: pure red (blue 0, green 0, red 255) gives most 255 and K 0. C is (255 - 255) *
        // 255 / 255 = 0, and M and Y are 255. Black has most 0, which takes the guarded branch: C,
        // M and Y are 0 and K is 255. The added most / 2 rounds the division.
        const int most = std::max({bgr[0], bgr[1], bgr[2]});
        out[3] = static_cast<std::uint8_t>(255 - most);
        for (int i = 0; i < 3; ++i) {
            const int colour = bgr[2 - i];
            out[i] = most == 0
                         ? 0
                         : static_cast<std::uint8_t>(((most - colour) * 255 + most / 2) / most);
        }
    }

    // A reference into the caller's picture, not a copy.
    const Image& image_;
    TiffLayout layout_;
    IndexedImage indexed_;
    std::vector<std::uint8_t> bitOf_;  // palette entry -> bit value
    std::unique_ptr<LabConverter> lab_;
};

// Aims at about 64 KiB per strip and at least one row. Example: a 1000-pixel RGB row is 3000
// bytes, giving 65536 / 3000 = 21 rows, which JPEG raises to 16 (its minimum). A 300-byte row
// gives 218 rows, which JPEG cuts to 208.
std::uint32_t rowsPerStrip(std::size_t bytesPerRow, bool jpeg) {
    constexpr std::size_t kStripBytes = 64 * 1024;
    std::size_t rows =
        std::max<std::size_t>(1, kStripBytes / std::max<std::size_t>(1, bytesPerRow));
    if (jpeg) {
        rows = std::max<std::size_t>(16, rows / 16 * 16);  // whole 2x2-subsampled JPEG blocks
    }
    return static_cast<std::uint32_t>(rows);
}

// Uses the first error the handler kept, or "unknown error" when it never ran.
[[noreturn]] void fail(const MemoryFile& file) {
    throw Error(std::string("Cannot encode the picture as TIFF: ") + file.message + ".");
}

// All tags are set before the first strip is written. TIFFSetField results are not checked here;
// failures reach keepFirstError, and the caller checks failed afterwards. The resolution is in
// inches, with both axes from ClampDpi(dpi).
void setTags(TIFF* tif, const Image& image, int dpi, const TiffLayout& layout,
             const TiffParams& params, const IndexedImage& indexed, std::uint32_t stripRows) {
    const SampleFormat format = sampleFormat(layout.kind);
    const bool jpeg = isJpeg(params.compression);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, format.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, format.bits);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compressionTag(params.compression));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, stripRows);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(ClampDpi(dpi)));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(ClampDpi(dpi)));

    // G3 one-dimensional coding clears all Group 3 options, and the two-dimensional coding sets
    // only the 2D flag.
    if (params.compression == TiffCompression::G3FAX1D) {
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0u);
    } else if (params.compression == TiffCompression::G3FAX2D) {
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, static_cast<std::uint32_t>(GROUP3OPT_2DENCODING));
    }
    switch (layout.photometric) {
        case PHOTOMETRIC_SEPARATED:
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
            break;
        case PHOTOMETRIC_YCBCR:
            if (jpeg) {
                // libtiff's JPEG codec takes RGB rows and makes subsampled YCbCr.
                TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
                TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            } else {
                // Written here without subsampling, as JPEG's full-range YCbCr.
                float referenceBlackWhite[6] = {0.0F, 255.0F, 128.0F, 255.0F, 128.0F, 255.0F};
                TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
                TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, referenceBlackWhite);
            }
            break;
        case PHOTOMETRIC_CIELAB: {
            float whitePoint[2] = {0.3127F, 0.3290F};  // D65
            TIFFSetField(tif, TIFFTAG_WHITEPOINT, whitePoint);
            break;
        }
        case PHOTOMETRIC_PALETTE: {
            // The colour map needs 2^bits entries for each channel, scaled to 16 bits by 257.
            // Entries past the reduced palette stay zero.
            const std::size_t entries = std::size_t{1} << format.bits;
            std::vector<std::uint16_t> red(entries), green(entries), blue(entries);
            for (std::size_t i = 0; i < indexed.palette.size() && i < entries; ++i) {
                red[i] = static_cast<std::uint16_t>(indexed.palette[i].red * 257);
                green[i] = static_cast<std::uint16_t>(indexed.palette[i].green * 257);
                blue[i] = static_cast<std::uint16_t>(indexed.palette[i].blue * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
            break;
        }
        default:
            break;
    }
}

using OptionsPtr = std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)>;
using TiffPtr = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

}  // namespace

// Colour reduction and layout choice happen before libtiff is opened. The TIFF is created in
// memory, tags are set, strips are written in order, and the directory is written last. The inner
// block closes the TIFF before the open options are freed, since they are destroyed in reverse
// order, and both before the bytes are returned.
Bytes EncodeTiff(const Image& image, int dpi, const ColourDepth& depth, const TiffParams& params) {
    if (image.isEmpty()) {
        throw Error("Cannot write an empty picture as TIFF.");
    }
    const TiffLayout layout = chooseLayout(depth, params);
    const RowMaker rows(image, layout);
    const std::size_t bytesPerRow = rowBytes(layout.kind, image.width());
    const std::uint32_t stripRows = rowsPerStrip(bytesPerRow, isJpeg(params.compression));
    // Sized for the first strip. Later strips are never longer, and the last may be shorter.
    std::vector<std::uint8_t> strip(bytesPerRow * std::min<std::size_t>(stripRows, image.height()));

    MemoryFile file;
    {
        OptionsPtr options(TIFFOpenOptionsAlloc(), &TIFFOpenOptionsFree);
        if (!options) {
            throw Error("Cannot encode the picture as TIFF: out of memory.");
        }
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepFirstError, &file);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, &file);
        TiffPtr tif(
            TIFFClientOpenExt("memory", "wm", &file, readMemory, writeMemory, seekMemory,
                              closeMemory, sizeOfMemory, mapNothing, unmapNothing, options.get()),
            &TIFFClose);
        if (!tif) {
            fail(file);
        }
        setTags(tif.get(), image, dpi, layout, params, rows.indexed(), stripRows);
        // Catches tag errors that only reached the handler.
        if (file.failed) {
            fail(file);
        }
        // Strips are numbered from 0 and each holds up to stripRows rows. Example: height 50 and
        // 21 rows per strip give strips of 21, 21 and 8 rows.
        for (int top = 0, index = 0; top < image.height(); top += stripRows, ++index) {
            const int count = std::min<int>(stripRows, image.height() - top);
            for (int i = 0; i < count; ++i) {
                rows.make(top + i, strip.data() + i * bytesPerRow);
            }
            if (TIFFWriteEncodedStrip(tif.get(), static_cast<std::uint32_t>(index), strip.data(),
                                      static_cast<tmsize_t>(count * bytesPerRow)) < 0) {
                fail(file);
            }
        }
        if (!TIFFWriteDirectory(tif.get())) {
            fail(file);
        }
    }
    // Catches any error the handler received while the TIFF was closed at the end of the block.
    if (file.failed) {
        fail(file);
    }
    // Moves the buffer out instead of copying it.
    return std::move(file.bytes);
}

}  // namespace rw
