// JPEG on libjpeg-turbo. libjpeg reports errors through error_exit, which must
// not return; it jumps back to the setjmp in compressJpeg, a function that holds
// nothing with a destructor, and EncodeJpeg throws once that function returned.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

// After <cstdio>: jpeglib.h uses FILE and size_t without declaring them.
#include <jerror.h>
#include <jpeglib.h>

#include "core/base/error.h"
#include "core/codecs/picture_encoders.h"
#include "core/image/resolution.h"

namespace rw {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;  // first, so a j_common_ptr's err leads here
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jumpOnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// A destination that grows a Bytes; libjpeg sees a window of free space at its end.
struct VectorDestination {
    jpeg_destination_mgr pub;  // first, so cinfo->dest leads here
    Bytes* bytes;
};

constexpr std::size_t kDestinationChunk = 64 * 1024;

void startDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->bytes->data();
    dest->pub.free_in_buffer = dest->bytes->size();
}

boolean growDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = dest->bytes->size();
    bool grown = true;
    try {
        dest->bytes->resize(used + std::max(used, kDestinationChunk));
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    // libjpeg asks for more only when the whole window is full.
    dest->pub.next_output_byte = dest->bytes->data() + used;
    dest->pub.free_in_buffer = dest->bytes->size() - used;
    return TRUE;
}

void finishDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->bytes->resize(dest->bytes->size() - dest->pub.free_in_buffer);
}

void destroyCompress(jpeg_compress_struct* cinfo) {
    jpeg_destroy_compress(cinfo);
    delete cinfo;
}
using CompressPtr = std::unique_ptr<jpeg_compress_struct, decltype(&destroyCompress)>;

// Adobe CMYK as JPEG files hold it: inverted, 255 is no ink. With K = 255 - max
// and C = (max - R) / max * 255, the inverted values are R / max * 255 for the
// inks and max for black.
// (v x 255 + d / 2) / d for v <= d <= 255 by a multiplication: the sums stay
// below 2^16, so ceil(2^24 / d) gives the exact quotient (checked below for
// every pair), a third of the time of three divisions per pixel.
constexpr int kReciprocalShift = 24;
constexpr std::array<std::uint64_t, 256> kReciprocals = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t d = 1; d < 256; ++d) {
        table[d] = ((std::uint64_t{1} << kReciprocalShift) + d - 1) / d;
    }
    return table;
}();

constexpr std::uint8_t ScaledToMost(int value, int most) {
    const auto sum = static_cast<std::uint64_t>(value * 255 + most / 2);
    return static_cast<std::uint8_t>((sum * kReciprocals[static_cast<std::size_t>(most)]) >>
                                     kReciprocalShift);
}

constexpr bool ReciprocalsAreExact() {
    for (int most = 1; most < 256; ++most) {
        for (int value = 0; value <= most; ++value) {
            if (ScaledToMost(value, most) != (value * 255 + most / 2) / most) {
                return false;
            }
        }
    }
    return true;
}
static_assert(ReciprocalsAreExact());

void bgrRowToInvertedCmyk(const std::uint8_t* bgr, int width, std::uint8_t* cmyk) {
    for (int x = 0; x < width; ++x, bgr += 3, cmyk += 4) {
        const int blue = bgr[0];
        const int green = bgr[1];
        const int red = bgr[2];
        const int most = std::max({red, green, blue});
        if (most == 0) {
            cmyk[0] = cmyk[1] = cmyk[2] = 255;
            cmyk[3] = 0;
            continue;
        }
        cmyk[0] = ScaledToMost(red, most);
        cmyk[1] = ScaledToMost(green, most);
        cmyk[2] = ScaledToMost(blue, most);
        cmyk[3] = static_cast<std::uint8_t>(most);
    }
}

// An Exif block holding only the resolution in dots per inch, for the colour
// spaces that JFIF (and with it the JFIF density) does not allow.
using ExifResolution = std::array<std::uint8_t, 72>;

ExifResolution exifResolution(int dpi) {
    ExifResolution b{};
    std::size_t at = 0;
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) {
            b[at++] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    for (char c : {'E', 'x', 'i', 'f', '\0', '\0', 'I', 'I'}) {
        b[at++] = static_cast<std::uint8_t>(c);
    }
    put(42, 2);
    put(8, 4);  // the first directory follows the 8-byte TIFF header
    put(3, 2);  // entries: XResolution, YResolution, ResolutionUnit
    constexpr std::uint32_t kRationals = 8 + 2 + 3 * 12 + 4;
    put(0x011A, 2), put(5, 2), put(1, 4), put(kRationals, 4);
    put(0x011B, 2), put(5, 2), put(1, 4), put(kRationals + 8, 4);
    put(0x0128, 2), put(3, 2), put(1, 4), put(2, 4);  // 2: inches
    put(0, 4);                                        // no further directory
    for (int i = 0; i < 2; ++i) {
        put(static_cast<std::uint32_t>(ClampDpi(dpi)), 4), put(1, 4);
    }
    return b;
}

struct JpegJob {
    VectorDestination* dest;
    const Image* image;
    const JpegParams* params;
    int dpi;
    std::uint8_t* cmykRow;  // width * 4 bytes, for CMYK and YCbCrK
    const ExifResolution* exif;
};

J_DCT_METHOD dctMethod(JpegDctMethod method) {
    switch (method) {
        case JpegDctMethod::IFAST:
            return JDCT_IFAST;
        case JpegDctMethod::FLOAT:
            return JDCT_FLOAT;
        case JpegDctMethod::ISLOW:
            break;
    }
    return JDCT_ISLOW;
}

// Only trivially destructible locals below: error_exit may longjmp past any of them.
bool compressJpeg(jpeg_compress_struct* cinfo, ErrorManager* err, const JpegJob& job) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &job.dest->pub;
    const Image& image = *job.image;
    const JpegParams& params = *job.params;
    const bool fourComponents = params.colourSpace == JpegColourSpace::CMYK ||
                                params.colourSpace == JpegColourSpace::YCbCrK;

    cinfo->image_width = static_cast<JDIMENSION>(image.width());
    cinfo->image_height = static_cast<JDIMENSION>(image.height());
    // Rows go in as they are, blue first; libjpeg converts while it encodes.
    cinfo->in_color_space = fourComponents ? JCS_CMYK : JCS_EXT_BGR;
    cinfo->input_components = fourComponents ? 4 : 3;
    jpeg_set_defaults(cinfo);
    switch (params.colourSpace) {
        case JpegColourSpace::RGB:
            jpeg_set_colorspace(cinfo, JCS_RGB);
            break;
        case JpegColourSpace::GrayScale:
            jpeg_set_colorspace(cinfo, JCS_GRAYSCALE);
            break;
        case JpegColourSpace::YCbCr:
            jpeg_set_colorspace(cinfo, JCS_YCbCr);
            break;
        case JpegColourSpace::CMYK:
            jpeg_set_colorspace(cinfo, JCS_CMYK);
            break;
        case JpegColourSpace::YCbCrK:
            jpeg_set_colorspace(cinfo, JCS_YCCK);
            break;
    }
    // The colour spaces without JFIF get the Adobe marker from
    // jpeg_set_colorspace, which tells readers the CMYK values are inverted.
    cinfo->write_Adobe_marker = fourComponents || params.colourSpace == JpegColourSpace::RGB;
    jpeg_set_quality(cinfo, std::clamp(params.quality, 0, 100), TRUE);
    cinfo->dct_method = dctMethod(params.dctMethod);
    cinfo->optimize_coding = params.optimalHuffman ? TRUE : FALSE;
    cinfo->smoothing_factor = std::clamp(params.smoothing, 0, 100);
    if (params.progressive) {
        jpeg_simple_progression(cinfo);
    }
    cinfo->density_unit = 1;  // dots per inch
    cinfo->X_density = static_cast<UINT16>(ClampDpi(job.dpi));
    cinfo->Y_density = cinfo->X_density;

    jpeg_start_compress(cinfo, TRUE);
    if (!cinfo->write_JFIF_header) {
        jpeg_write_marker(cinfo, JPEG_APP0 + 1, job.exif->data(),
                          static_cast<unsigned>(job.exif->size()));
    }
    while (cinfo->next_scanline < cinfo->image_height) {
        const int y = static_cast<int>(cinfo->next_scanline);
        JSAMPROW row = const_cast<JSAMPROW>(image.row(y));
        if (fourComponents) {
            bgrRowToInvertedCmyk(image.row(y), image.width(), job.cmykRow);
            row = job.cmykRow;
        }
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

Bytes EncodeJpeg(const Image& image, int dpi, const JpegParams& params) {
    if (image.isEmpty()) {
        throw Error("Cannot write an empty picture as JPEG.");
    }
    const bool fourComponents = params.colourSpace == JpegColourSpace::CMYK ||
                                params.colourSpace == JpegColourSpace::YCbCrK;
    std::vector<std::uint8_t> cmykRow(fourComponents ? static_cast<std::size_t>(image.width()) * 4
                                                     : 0);
    const ExifResolution exif = exifResolution(dpi);
    Bytes bytes(kDestinationChunk);

    ErrorManager err{};
    // Zeroed, so destroying it is safe also when jpeg_create_compress never ran.
    CompressPtr cinfo(new jpeg_compress_struct{}, &destroyCompress);
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.output_message = ignoreMessage;
    VectorDestination dest{};
    dest.pub.init_destination = startDestination;
    dest.pub.empty_output_buffer = growDestination;
    dest.pub.term_destination = finishDestination;
    dest.bytes = &bytes;

    if (!compressJpeg(cinfo.get(), &err, {&dest, &image, &params, dpi, cmykRow.data(), &exif})) {
        throw Error(std::string("Cannot encode the picture as JPEG: ") + err.message + ".");
    }
    return bytes;
}

}  // namespace rw
