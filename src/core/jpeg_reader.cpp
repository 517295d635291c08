// JPEG through libjpeg-turbo.
//
// libjpeg reports a fatal error by calling a function that must not return,
// so ours longjmps back to a setjmp. Every setjmp sits in a small C-style
// function that holds only trivially destructible locals and reports failure
// by returning false; the C++ caller then throws. No C++ exception ever
// crosses a library frame, and no destructor is skipped.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// After <cstdio>: it uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include "core/format_readers.h"

namespace rw::readers {
namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A warning means damaged data (a truncated file among them): refuse the file
// rather than show a picture with grey holes.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        jpegErrorExit(cinfo);
    }
}

struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    JpegReader() = default;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    // Safe on a zeroed or half-created object: it frees only what exists.
    ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

// Only trivially destructible locals: error_exit may longjmp past any of them.
bool readJpegHeader(JpegReader* r, const std::uint8_t* data, std::size_t size) {
    r->cinfo.err = jpeg_std_error(&r->err.pub);
    r->err.pub.error_exit = jpegErrorExit;
    r->err.pub.emit_message = jpegEmitMessage;
    if (setjmp(r->err.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&r->cinfo);
    jpeg_mem_src(&r->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&r->cinfo, TRUE);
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
    jpeg_calc_output_dimensions(&r->cinfo);
    return true;
}

// Decodes into `pixels` (rows of `stride` bytes, sized by the caller for the
// output dimensions); `rowBuffer` holds one row of grey or CMYK samples.
bool decodeJpeg(JpegReader* r, std::uint8_t* pixels, std::size_t stride, std::uint8_t* rowBuffer) {
    if (setjmp(r->err.jump) != 0) {
        return false;
    }
    jpeg_start_decompress(&r->cinfo);
    const JDIMENSION width = r->cinfo.output_width;
    const J_COLOR_SPACE space = r->cinfo.out_color_space;
    // Adobe writes CMYK inverted: 255 is no ink.
    const bool inverted = r->cinfo.saw_Adobe_marker;
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        std::uint8_t* out = pixels + static_cast<std::size_t>(r->cinfo.output_scanline) * stride;
        JSAMPROW row = space == JCS_EXT_BGR ? out : rowBuffer;
        if (jpeg_read_scanlines(&r->cinfo, &row, 1) != 1) {
            return false;
        }
        if (space == JCS_GRAYSCALE) {
            for (JDIMENSION x = 0; x < width; ++x) {
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = rowBuffer[x];
            }
        } else if (space == JCS_CMYK) {
            for (JDIMENSION x = 0; x < width; ++x) {
                const std::uint8_t* s = rowBuffer + 4 * x;
                const unsigned c = inverted ? s[0] : 255u - s[0];
                const unsigned m = inverted ? s[1] : 255u - s[1];
                const unsigned y = inverted ? s[2] : 255u - s[2];
                const unsigned k = inverted ? s[3] : 255u - s[3];
                out[3 * x] = Mul255(y, k);
                out[3 * x + 1] = Mul255(m, k);
                out[3 * x + 2] = Mul255(c, k);
            }
        }
    }
    jpeg_finish_decompress(&r->cinfo);
    return true;
}

}  // namespace

Image DecodeJpeg(ByteSpan data) {
    JpegReader reader;
    if (!readJpegHeader(&reader, data.data(), data.size())) {
        Refuse(reader.err.message);
    }
    const J_COLOR_SPACE space = reader.cinfo.out_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_EXT_BGR && space != JCS_CMYK) {
        Refuse("the colour space of the JPEG file is not supported");
    }
    CheckDeclaredSize(reader.cinfo.output_width, reader.cinfo.output_height);
    Image image(static_cast<int>(reader.cinfo.output_width),
                static_cast<int>(reader.cinfo.output_height));
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(reader.cinfo.output_width) * 4);
    if (!decodeJpeg(&reader, image.bits(), image.stride(), rowBuffer.data())) {
        Refuse(reader.err.message[0] != '\0' ? reader.err.message : "the file is damaged");
    }
    return image;
}

}  // namespace rw::readers
