// Picture readers backed by libjpeg-turbo, libpng, libtiff and giflib.
//
// libjpeg and libpng report a fatal error by calling a function that must not
// return, so ours longjmp back to a setjmp. Every setjmp sits in a small
// C-style function that holds only trivially destructible locals and reports
// failure by returning false; the C++ caller then throws rw::Error. No C++
// exception ever crosses a library frame, and no destructor is skipped.
#include "core/image_readers.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/bmp_codec.h"
#include "core/error.h"
#include "core/file_extension.h"

namespace rw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every reader reports through here, so each message names the file in the same words; noreturn
// lets callers leave out a return after it.
[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
    throw Error("Cannot read the image " + path.string() + ": " + reason);
}

// Checks a size as the file declares it, before anything of that size exists.
void checkDeclaredSize(const std::filesystem::path& path, std::uint64_t width,
                       std::uint64_t height) {
    // Zero is refused here even though Image would accept it as an empty picture.
    if (width == 0 || height == 0) {
        fail(path, "the image has no pixels");
    }
    try {
        // Values above INT_MAX are capped before the int cast, so they stay too large instead of
        // wrapping, and checkSize refuses them by kMaxSide.
        Image::checkSize(static_cast<int>(std::min<std::uint64_t>(width, INT_MAX)),
                         static_cast<int>(std::min<std::uint64_t>(height, INT_MAX)));
    } catch (const Error& e) {
        // checkSize's text is wrapped again with this file's path.
        fail(path, e.what());
    }
}

Bytes readWholeFile(const std::filesystem::path& path) {
    // With fclose as the deleter, the file is closed on every exit, including the throws from
    // fail.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        fail(path, std::strerror(errno));
    }
    Bytes bytes;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    // Reads 64 KiB at a time until fread returns 0, at end of file or on error; ferror below tells
    // the two apart.
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(file.get())) {
        fail(path, std::strerror(errno));
    }
    return bytes;
}

// A colour sample composed over white: `value` covered by `alpha` of 255.
std::uint8_t overWhite(unsigned value, unsigned alpha) {
    // Rounded blend: value * alpha / 255 plus (255 - alpha) of white. For example, value 0 at
    // alpha 128 gives (0 + 32385 + 127) / 255 = 127.
    return static_cast<std::uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// Multiplies two values in 0..255 and scales the result back to 0..255 with rounding: 255 * 255
// gives 255, and 128 * 128 gives 64.
std::uint8_t mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127u) / 255u);
}

// ---------------------------------------------------------------- JPEG

struct JpegErrorManager {
    // pub must stay the first member, because jpegErrorExit casts the library's error pointer back
    // to the whole struct.
    jpeg_error_mgr pub;
    // Armed by the setjmp in each decoding step; error_exit jumps back through it.
    std::jmp_buf jump;
    // Filled by format_message before the jump, so the caller can show the library's text.
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Does not return: control resumes at the latest setjmp on err->jump, which then sees 1.
    std::longjmp(err->jump, 1);
}

// A warning means damaged data (a truncated file among them): refuse the file
// rather than show a picture with grey holes.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // A negative level is a warning and is treated as fatal; trace messages (level 0 and up) are
    // ignored.
    if (level < 0) {
        jpegErrorExit(cinfo);
    }
}

struct JpegReader {
    // Value-initialised, so the destructor finds a zeroed struct if creation never ran.
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    JpegReader() = default;
    // Not copyable, because two copies would destroy the same decompressor.
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    // Safe on a zeroed or half-created object: it frees only what exists.
    ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

// Only trivially destructible locals: error_exit may longjmp past any of them.
bool readJpegHeader(JpegReader* r, const std::uint8_t* data, std::size_t size) {
    // The hooks are installed before jpeg_create_decompress, so a failure during creation also
    // jumps back here.
    r->cinfo.err = jpeg_std_error(&r->err.pub);
    r->err.pub.error_exit = jpegErrorExit;
    r->err.pub.emit_message = jpegEmitMessage;
    // setjmp returns 0 now; a nonzero value means error_exit jumped back, and the function reports
    // failure.
    if (setjmp(r->err.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&r->cinfo);
    // Decodes straight from the bytes in memory, which must outlive the decompressor.
    jpeg_mem_src(&r->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&r->cinfo, TRUE);
    // Colour JPEGs decode straight into BGR, the Image layout; grey and CMYK go through a row
    // buffer to be converted.
    switch (r->cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            r->cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_RGB:
        case JCS_YCbCr:
            r->cinfo.out_color_space = JCS_EXT_BGR;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            r->cinfo.out_color_space = JCS_CMYK;
            break;
        default:
            break;  // refused by the caller
    }
    // Fills output_width and output_height, which readJpeg needs to size the Image before decoding
    // starts.
    jpeg_calc_output_dimensions(&r->cinfo);
    return true;
}

// Decodes into `pixels` (rows of `stride` bytes, sized by the caller for the
// output dimensions); `rowBuffer` holds one row of grey or CMYK samples.
bool decodeJpeg(JpegReader* r, std::uint8_t* pixels, std::size_t stride, std::uint8_t* rowBuffer) {
    // The jump buffer is armed again here, because the frame of readJpegHeader's setjmp is gone
    // once that function has returned.
    if (setjmp(r->err.jump) != 0) {
        return false;
    }
    jpeg_start_decompress(&r->cinfo);
    const JDIMENSION width = r->cinfo.output_width;
    const J_COLOR_SPACE space = r->cinfo.out_color_space;
    // Adobe writes CMYK inverted: 255 is no ink.
    const bool inverted = r->cinfo.saw_Adobe_marker;
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        // Each scanline goes to its own row offset; BGR rows are decoded directly into the image.
        std::uint8_t* out = pixels + static_cast<std::size_t>(r->cinfo.output_scanline) * stride;
        JSAMPROW row = space == JCS_EXT_BGR ? out : rowBuffer;
        // Reading anything other than exactly one line ends the decode as a failure.
        if (jpeg_read_scanlines(&r->cinfo, &row, 1) != 1) {
            return false;
        }
        if (space == JCS_GRAYSCALE) {
            for (JDIMENSION x = 0; x < width; ++x) {
                // The grey sample is copied into all three channels.
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = rowBuffer[x];
            }
        } else if (space == JCS_CMYK) {
            for (JDIMENSION x = 0; x < width; ++x) {
                const std::uint8_t* s = rowBuffer + 4 * x;
                // Each value becomes the light left after that ink, 255 meaning no ink. Without
                // inversion, samples (0, 0, 0, 0) give white, and full black (s[3] = 255) gives 0
                // in every channel.
                const unsigned c = inverted ? s[0] : 255u - s[0];
                const unsigned m = inverted ? s[1] : 255u - s[1];
                const unsigned y = inverted ? s[2] : 255u - s[2];
                const unsigned k = inverted ? s[3] : 255u - s[3];
                // Written blue, green, red: yellow ink governs blue, magenta governs green and
                // cyan governs red.
                out[3 * x] = mul255(y, k);
                out[3 * x + 1] = mul255(m, k);
                out[3 * x + 2] = mul255(c, k);
            }
        }
    }
    // A warning while finishing still fails through jpegEmitMessage.
    jpeg_finish_decompress(&r->cinfo);
    return true;
}

Image readJpeg(const std::filesystem::path& path) {
    // The whole file stays in memory, because jpeg_mem_src reads from it throughout decoding.
    const Bytes data = readWholeFile(path);
    JpegReader reader;
    if (!readJpegHeader(&reader, data.data(), data.size())) {
        // err.message was filled before the longjmp.
        fail(path, reader.err.message);
    }
    const J_COLOR_SPACE space = reader.cinfo.out_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_EXT_BGR && space != JCS_CMYK) {
        fail(path, "the colour space of the JPEG file is not supported");
    }
    // Checked before Image allocates anything of the declared size.
    checkDeclaredSize(path, reader.cinfo.output_width, reader.cinfo.output_height);
    Image image(static_cast<int>(reader.cinfo.output_width),
                static_cast<int>(reader.cinfo.output_height));
    // Four bytes per pixel hold a CMYK row, and grey uses only the first width bytes.
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(reader.cinfo.output_width) * 4);
    if (!decodeJpeg(&reader, image.bits(), image.stride(), rowBuffer.data())) {
        // An empty message means decodeJpeg failed without the library reporting, from a short
        // scanline read.
        fail(path, reader.err.message[0] != '\0' ? reader.err.message : "the file is damaged");
    }
    return image;
}

// ---------------------------------------------------------------- PNG

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The whole file in memory; pngRead serves bytes from data at pos.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    // Filled by pngError before it jumps.
    char message[256] = "";
    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    // info's address is passed only when the info struct was created.
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    // Keeps at most 255 characters of the message, then jumps to the setjmp on png_jmpbuf.
    std::snprintf(r->message, sizeof r->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, std::size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // Compared against the remaining bytes, so no addition can overflow; pos never passes size.
    if (length > r->size - r->pos) {
        // png_error reaches pngError, which longjmps, so the memcpy never runs on a short read.
        png_error(png, "the file is truncated");
    }
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;  // rows come as BGRA, else BGR
    // 1 for a plain file, or the number of interlace passes when interlaced.
    int passes = 1;
};

// Reads the header and asks for 8-bit BGR or BGRA rows; allocates nothing of
// the picture's size.
bool readPngHeader(PngReader* r, PngLayout* layout) {
    // Armed before any library call in this frame that may fail.
    if (setjmp(png_jmpbuf(r->png)) != 0) {
        return false;
    }
    png_set_read_fn(r->png, r, pngRead);
    png_read_info(r->png, r->info);
    layout->width = png_get_image_width(r->png, r->info);
    layout->height = png_get_image_height(r->png, r->info);
    const int colourType = png_get_color_type(r->png, r->info);
    // A tRNS chunk counts as alpha, because png_set_expand turns it into an alpha channel.
    layout->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                    png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
    png_set_expand(r->png);  // palette to RGB, grey to 8 bits, tRNS to alpha
    // Together these deliver 8-bit BGR or BGRA rows whatever the file's bit depth and colour type.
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
    // Applies the transformations from readPngHeader, so the channel and row sizes below describe
    // the output.
    png_read_update_info(r->png, r->info);
    const std::size_t width = layout->width;
    const std::size_t channels = layout->alpha ? 4 : 3;
    // Rows are written into memory sized from layout, so the real row size must match before any
    // row is read.
    if (png_get_channels(r->png, r->info) != channels ||
        png_get_rowbytes(r->png, r->info) != width * channels) {
        png_error(r->png, "the PNG layout is not supported");
    }
    for (int pass = 0; pass < layout->passes; ++pass) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            std::uint8_t* out = pixels + static_cast<std::size_t>(y) * stride;
            // Without alpha, each row goes straight into the image; an interlaced file fills it in
            // over several passes.
            if (!layout->alpha) {
                png_read_row(r->png, out, nullptr);
                continue;
            }
            // When interlaced, each row keeps its own slot in buffer so later passes add to
            // earlier ones; otherwise one row slot is reused.
            std::uint8_t* row = buffer + (layout->passes > 1 ? y * width * 4 : 0);
            png_read_row(r->png, row, nullptr);
            // A row is complete only after the last pass, so it is composed over white only then.
            if (pass == layout->passes - 1) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* s = row + 4 * x;
                    out[3 * x] = overWhite(s[0], s[3]);
                    out[3 * x + 1] = overWhite(s[1], s[3]);
                    out[3 * x + 2] = overWhite(s[2], s[3]);
                }
            }
        }
    }
    // Reads the chunks that follow the image data.
    png_read_end(r->png, nullptr);
    return true;
}

Image readPng(const std::filesystem::path& path) {
    const Bytes data = readWholeFile(path);
    PngReader reader;
    reader.data = data.data();
    reader.size = data.size();
    // The signature is checked before libpng is involved, which gives a plain message.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        fail(path, "it is not a PNG file");
    }
    // &reader becomes the error pointer that pngError fetches.
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (reader.png == nullptr) {
        fail(path, "there is not enough memory");
    }
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr) {
        fail(path, "there is not enough memory");
    }
    PngLayout layout;
    if (!readPngHeader(&reader, &layout)) {
        fail(path, reader.message);
    }
    checkDeclaredSize(path, layout.width, layout.height);
    Image image(static_cast<int>(layout.width), static_cast<int>(layout.height));
    std::vector<std::uint8_t> buffer;
    if (layout.alpha) {
        // One row is enough unless interlaced, when every row must stay; for example, 100 x 50
        // interlaced takes 100 * 4 * 50 = 20000 bytes.
        buffer.resize(static_cast<std::size_t>(layout.width) * 4 *
                      (layout.passes > 1 ? layout.height : 1));
    }
    if (!decodePng(&reader, &layout, image.bits(), image.stride(), buffer.data())) {
        fail(path, reader.message);
    }
    return image;
}

// ---------------------------------------------------------------- TIFF

struct TiffSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    // Receives the first error text from tiffError.
    char message[256] = "";
};

tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t length) {
    auto* s = static_cast<TiffSource*>(handle);
    // Past the end the read returns 0 bytes, which the library sees as a short read.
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
    // SEEK_SET keeps base 0.
    if (whence == SEEK_CUR) {
        base = s->pos;
    } else if (whence == SEEK_END) {
        base = s->size;
    }
    // Unsigned addition: a target below base means the sum wrapped, and that seek is refused with
    // -1.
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

// Mapping is declined; the "m" in the open mode also asks libtiff not to map.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// Keeps the first error, which names the cause; later ones follow from it.
int tiffError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* s = static_cast<TiffSource*>(user);
    if (s->message[0] == '\0') {
        // Writes at most 255 characters.
        std::vsnprintf(s->message, sizeof s->message, format, args);
    }
    return 1;
}

// Warnings are discarded.
int tiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Deleters let the unique_ptrs release options and handle on every path, including throws from
// fail.
struct TiffOptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

Image readTiff(const std::filesystem::path& path) {
    const Bytes data = readWholeFile(path);
    TiffSource source;
    source.data = data.data();
    source.size = data.size();
    // The options carry handlers bound to this read's source, so messages land in source.message.
    std::unique_ptr<TIFFOpenOptions, TiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        fail(path, "there is not enough memory");
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffWarning, &source);
    // The path serves only as the name in messages; all data comes through source.
    std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt(path.c_str(), "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                          tiffSize, tiffMap, tiffUnmap, options.get()));
    if (!tiff) {
        fail(path, source.message[0] != '\0' ? source.message : "it is not a TIFF file");
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A missing tag leaves 0, which checkDeclaredSize refuses.
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    checkDeclaredSize(path, width, height);
    char why[1024] = "";
    // Asks whether libtiff's RGBA reader can handle this file; why receives the reason if not.
    if (TIFFRGBAImageOK(tiff.get(), why) == 0) {
        fail(path, why);
    }
    Image image(static_cast<int>(width), static_cast<int>(height));
    // One 32-bit word per pixel; the size was checked against kMaxPixels above.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Top-left orientation matches Image's top-down rows, and the final 1 stops at the first
    // error.
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT,
                                  1) == 0) {
        fail(path, source.message[0] != '\0' ? source.message : "the image data is damaged");
    }
    // The raster holds premultiplied colour, so over white it gains 255 - alpha.
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* s = raster.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = image.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, out += 3) {
            // For example, alpha 0 gives a lift of 255 and a white pixel, and alpha 255 leaves the
            // colour as it is.
            const unsigned lift = 255u - TIFFGetA(s[x]);
            out[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(s[x]) + lift));
            out[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(s[x]) + lift));
            out[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(s[x]) + lift));
        }
    }
    return image;
}

// ---------------------------------------------------------------- GIF

struct GifSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

// Copies at most what remains; a short count tells giflib the data has ended.
int gifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    if (length <= 0 || s->pos >= s->size) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(length), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        // The status of closing is discarded.
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

Image readGif(const std::filesystem::path& path) {
    const Bytes data = readWholeFile(path);
    GifSource source;
    source.data = data.data();
    source.size = data.size();
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, gifRead, &error));
    if (!gif) {
        // A null text falls back to a general reason.
        const char* text = GifErrorString(error);
        fail(path, text != nullptr ? text : "it is not a GIF file");
    }
    // Negative screen sizes become 0 and are refused.
    checkDeclaredSize(path, static_cast<std::uint64_t>(std::max(gif->SWidth, 0)),
                      static_cast<std::uint64_t>(std::max(gif->SHeight, 0)));
    // Reads every frame into memory, though only frame 0 is drawn.
    if (DGifSlurp(gif.get()) == GIF_ERROR) {
        const char* text = GifErrorString(gif->Error);
        fail(path, text != nullptr ? text : "the file is damaged");
    }
    // A null RasterBits means the first frame has no pixel data.
    if (gif->ImageCount < 1 || gif->SavedImages[0].RasterBits == nullptr) {
        fail(path, "the file holds no picture");
    }
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& desc = frame.ImageDesc;
    // A frame's own colour table wins over the global one.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr) {
        fail(path, "the file has no colour table");
    }

    // The canvas is the logical screen, so a frame that is smaller or offset sits on the
    // background.
    Image image(gif->SWidth, gif->SHeight);
    const ColorMapObject* screenMap = gif->SColorMap;
    // The background index is used only when it falls within the global table; otherwise the
    // canvas stays black.
    if (screenMap != nullptr && gif->SBackGroundColor >= 0 &&
        gif->SBackGroundColor < screenMap->ColorCount) {
        const GifColorType& c = screenMap->Colors[gif->SBackGroundColor];
        image.fill(c.Blue, c.Green, c.Red);
    }
    // Gets frame 0's transparent index. NO_TRANSPARENT_COLOR is negative, so no byte index matches
    // it.
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), 0, &control);

    for (int y = 0; y < desc.Height; ++y) {
        // Frame rows outside the screen are skipped, because a frame may start before the screen
        // or reach past it.
        const int sy = desc.Top + y;
        if (sy < 0 || sy >= image.height()) {
            continue;
        }
        // The frame's raster holds Width indices per row, with no padding.
        const GifByteType* indices =
            frame.RasterBits + static_cast<std::size_t>(y) * static_cast<std::size_t>(desc.Width);
        std::uint8_t* out = image.row(sy);
        for (int x = 0; x < desc.Width; ++x) {
            const int sx = desc.Left + x;
            const int index = indices[x];
            // Transparent pixels keep the background colour.
            if (sx < 0 || sx >= image.width() || index == control.TransparentColor) {
                continue;
            }
            std::uint8_t* p = out + static_cast<std::size_t>(sx) * 3;
            // For example, index 20 in a 16-colour table gives black.
            if (index < map->ColorCount) {
                p[0] = map->Colors[index].Blue;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Red;
            } else {  // an index past the table: black, as most viewers show it
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return image;
}

// ---------------------------------------------------------------- BMP

Image readBitmap(const std::filesystem::path& path) {
    // Tell other depths apart before ReadBmp refuses them in general terms.
    std::uint8_t header[30] = {};
    {
        // The file is opened only to peek at the header, and the block closes it before ReadBmp
        // opens the file again.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
        if (!file) {
            fail(path, std::strerror(errno));
        }
        // Bytes 28-29 are the little-endian bits-per-pixel field; a short file, or one without
        // "BM", goes on to ReadBmp for its own message.
        if (std::fread(header, 1, sizeof header, file.get()) == sizeof header && header[0] == 'B' &&
            header[1] == 'M' && (header[28] | (header[29] << 8)) != 24) {
            fail(path, "only 24-bit bitmaps are read here");
        }
    }
    try {
        return ReadBmp(path).image;
    } catch (const Error& e) {
        // Give ReadBmp's reason in the words every reader here uses.
        const std::string message = e.what();
        // Each prefix plus the path and ": " is replaced; for example, "Cannot read the bitmap
        // a.bmp: X" becomes "Cannot read the image a.bmp: X".
        for (const std::string prefix : {"Cannot read the bitmap ", "Cannot open the file "}) {
            const std::string lead = prefix + path.string() + ": ";
            if (message.rfind(lead, 0) == 0) {
                fail(path, message.substr(lead.size()));
            }
        }
        // Any other message passes through unchanged.
        throw;
    }
}

}  // namespace

Image ReadImageFile(const std::filesystem::path& path) {
    // Chooses the reader by lower-cased extension, not by content; for example, "PHOTO.JPG" goes
    // to readJpeg.
    const std::string ext = LowerCaseExtension(path);
    try {
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") {
            return readJpeg(path);
        }
        if (ext == ".png") {
            return readPng(path);
        }
        if (ext == ".tif" || ext == ".tiff") {
            return readTiff(path);
        }
        if (ext == ".gif") {
            return readGif(path);
        }
        if (ext == ".bmp" || ext == ".dib") {
            return readBitmap(path);
        }
    } catch (const std::bad_alloc&) {
        // A bad_alloc from any buffer here, such as the whole-file vector or a TIFF raster,
        // becomes a message for the user.
        fail(path, "there is not enough memory");
    }
    // Reached only when no reader matched the extension.
    if (ext.empty()) {
        fail(path, "a file without an extension is not supported");
    }
    fail(path, "the file type " + path.extension().string() + " is not supported");
}

}  // namespace rw
