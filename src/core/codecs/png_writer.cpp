// PNG on libpng. libpng reports errors through its error function, which must
// not return; it longjmps to the setjmp in compressPng, a function that holds
// nothing with a destructor, and EncodePng throws once that function returned.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/colour_reduction.h"
#include "core/codecs/picture_encoders.h"
#include "core/image/resolution.h"

namespace rw {
namespace {

// The same sink serves as libpng's error pointer and its I/O pointer, so both the write callback
// and the error callback reach the output buffer and the message text through one object that
// lives in EncodePng.
struct PngSink {
    Bytes* bytes;
    char message[200];
};

// Copies libpng's reason into the sink, cut to fit its 200 bytes, then jumps back to the setjmp in
// compressPng; libpng requires that its error function never return.
void failWithMessage(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Appends each block libpng produces to the output vector; the bad_alloc is only noted inside the
// handler, and png_error is called after the catch block has ended, so its longjmp never leaves
// from within a handler.
void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) {
        png_error(png, "out of memory");
    }
}

// The output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

// png_destroy_write_struct frees the write struct and, when given, its info struct.
struct PngWriteDeleter {
    void operator()(png_struct* png) const { png_destroy_write_struct(&png, nullptr); }
};
// Keeps the write struct because libpng frees an info struct through it; EncodePng declares the
// info pointer after the write pointer, so the info is destroyed first, while the write struct
// still exists.
struct PngInfoDeleter {
    png_struct* png;
    void operator()(png_info* info) const { png_destroy_info_struct(png, &info); }
};

// Everything compressPng needs, built before the setjmp, so that function holds only a reference
// and trivially destructible locals.
struct PngJob {
    int width;
    int height;
    int colourType;
    int bitDepth;
    bool bgr;
    const std::vector<png_color>* palette;  // empty for 24 bits
    png_color_16 background;
    int dpi;
    const PngParams* params;
    png_bytepp rows;  // one pointer per row, one byte per index for palettes
};

// Turns the dialog's filter into libpng's flag; NONE and any value outside the enum give
// PNG_FILTER_NONE.
int filterFlag(PngFilter filter) {
    switch (filter) {
        case PngFilter::SUB:
            return PNG_FILTER_SUB;
        case PngFilter::PAETH:
            return PNG_FILTER_PAETH;
        case PngFilter::NONE:
            break;
    }
    return PNG_FILTER_NONE;
}

// Only trivially destructible locals below: png_error may longjmp past any of them.
bool compressPng(png_structp png, png_infop info, const PngJob& job) {
    // Nonzero when failWithMessage longjmps back here; the reason is then in the sink's message.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    const PngParams& params = *job.params;
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width),
                 static_cast<png_uint_32>(job.height), job.bitDepth, job.colourType,
                 params.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!job.palette->empty()) {
        png_set_PLTE(png, info, job.palette->data(), static_cast<int>(job.palette->size()));
    }
    png_color_16 background = job.background;
    png_set_bKGD(png, info, &background);
    // PNG stores resolution only per metre, so the clamped dpi is converted and written for both
    // axes.
    const auto perMetre = static_cast<png_uint_32>(PixelsPerMetre(job.dpi));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filterFlag(params.filter));
    png_set_compression_level(png, std::clamp(params.compressionLevel, 0, 9));

    png_write_info(png, info);
    // The Image rows hold blue first, so 24-bit rows get a BGR swap; a transform set after
    // png_write_info applies to the rows written next.
    if (job.bgr) {
        png_set_bgr(png);
    }
    if (job.bitDepth < 8) {
        png_set_packing(png);  // the rows hold one index per byte
    }
    // Needed so that png_write_image writes every Adam7 pass when interlacing is on; without
    // interlacing it is a single pass.
    png_set_interlace_handling(png);
    png_write_image(png, job.rows);
    png_write_end(png, info);
    return true;
}

// Picks the palette entry at the smallest squared RGB distance, the first one on a tie; for
// example white against a palette of black then white gives index 1.
std::uint8_t nearestEntry(const std::vector<Rgb>& palette, Rgb colour) {
    auto distance = [&](const Rgb& c) {
        const int dr = c.red - colour.red;
        const int dg = c.green - colour.green;
        const int db = c.blue - colour.blue;
        return dr * dr + dg * dg + db * db;
    };
    const auto nearest =
        std::min_element(palette.begin(), palette.end(),
                         [&](const Rgb& a, const Rgb& b) { return distance(a) < distance(b); });
    return static_cast<std::uint8_t>(nearest - palette.begin());
}

// The smallest PNG palette depth able to index `entries` colours: 2 gives 1, 8 gives 4, 16 gives
// 4, 32 or more gives 8.
int paletteBitDepth(std::size_t entries) {
    for (int depth : {1, 2, 4}) {
        if (entries <= (std::size_t{1} << depth)) {
            return depth;
        }
    }
    return 8;
}

}  // namespace

Bytes EncodePng(const Image& image, int dpi, const ColourDepth& depth, const PngParams& params) {
    if (image.isEmpty()) {
        throw Error("Cannot write an empty picture as PNG.");
    }
    // 1 bit is black and white, up to 8 bits with one sample a palette of
    // 2^bits colours, anything else 24 bits.
    int colours = 0;
    // One bit gives black and white whatever the sample count; for example one sample of 3 bits
    // gives 8 colours, which paletteBitDepth stores at 4 bits.
    if (depth.bitsPerSample == 1) {
        colours = 2;
    } else if (depth.samplesPerPixel == 1 && depth.bitsPerSample >= 2 && depth.bitsPerSample <= 8) {
        colours = 1 << depth.bitsPerSample;
    }

    IndexedImage indexed;
    std::vector<png_color> palette;
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height()));
    // The job starts as 24-bit RGB written straight from the Image rows; the palette branch
    // overrides colour type, depth and the BGR swap.
    PngJob job{image.width(), image.height(), PNG_COLOR_TYPE_RGB, 8, true, &palette, {},
               dpi,           &params,        rows.data()};
    if (colours != 0) {
        // The reduced picture has one index byte per pixel, row after row with no padding, which
        // is why each row pointer is the row number times the width.
        indexed = ReduceColours(image, colours);
        for (const Rgb& c : indexed.palette) {
            palette.push_back({c.red, c.green, c.blue});
        }
        job.colourType = PNG_COLOR_TYPE_PALETTE;
        job.bitDepth = paletteBitDepth(static_cast<std::size_t>(colours));
        job.bgr = false;
        // A palette picture's bKGD holds an index, so the requested background becomes its nearest
        // palette entry.
        job.background.index = nearestEntry(indexed.palette, params.background);
        for (int y = 0; y < image.height(); ++y) {
            rows[y] = indexed.indices.data() + static_cast<std::size_t>(y) * image.width();
        }
    } else {
        job.background.red = params.background.red;
        job.background.green = params.background.green;
        job.background.blue = params.background.blue;
        for (int y = 0; y < image.height(); ++y) {
            // libpng's row type is non-const, hence the cast on the picture's own rows.
            rows[y] = const_cast<png_bytep>(image.row(y));  // libpng only reads them
        }
    }

    Bytes bytes;
    // The message starts as "unknown error" and is overwritten by failWithMessage before any
    // failure returns.
    PngSink sink{&bytes, "unknown error"};
    std::unique_ptr<png_struct, PngWriteDeleter> png(
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, failWithMessage, ignoreWarning));
    if (!png) {
        throw Error("Cannot encode the picture as PNG: out of memory.");
    }
    std::unique_ptr<png_info, PngInfoDeleter> info(png_create_info_struct(png.get()),
                                                   PngInfoDeleter{png.get()});
    if (!info) {
        throw Error("Cannot encode the picture as PNG: out of memory.");
    }
    // The write function must be set before compressPng, or libpng would write to a file pointer
    // that was never given.
    png_set_write_fn(png.get(), &sink, appendBytes, flushNothing);
    if (!compressPng(png.get(), info.get(), job)) {
        throw Error(std::string("Cannot encode the picture as PNG: ") + sink.message + ".");
    }
    return bytes;
}

}  // namespace rw
