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
// After <jpeglib.h>: the message codes.
#include <jerror.h>

#include "core/codecs/picture_decoders.h"

namespace rw::readers {
namespace {

// Progressive files of real pictures have a dozen scans or so. Each scan
// passes over every block of its components, yet end-of-block runs let one
// take only a few bytes: without a limit a small file could keep the decoder
// busy for minutes.
constexpr int kMaxScans = 500;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // One Huffman-coded scan: the decoder reads ahead, so the file's end may
    // be met before the picture's data runs out; only a code cut off by it
    // means that data is missing.
    bool oneHuffmanScan;
    bool endMet;
};

[[noreturn]] void jpegRefuse(j_common_ptr cinfo, const char* reason) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", reason);
    std::longjmp(err->jump, 1);
}

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are about damage libjpeg gets past (stray bytes between markers,
// a bad code or a segment cut short inside the file), as every viewer does:
// the picture is read. A file that ends before its picture's data does is
// refused rather than shown with a grey remainder; one that lacks no more
// than its end-of-image marker is read.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    ++cinfo->err->num_warnings;
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF:
            if (!err->oneHuffmanScan) {
                jpegRefuse(cinfo, "the file is truncated");
            }
            err->endMet = true;
            break;
        case JWRN_HIT_MARKER:  // a code needed more bits than the segment has
            if (err->endMet) {
                jpegRefuse(cinfo, "the file is truncated");
            }
            break;
        default:
            break;
    }
}

// Called while the scans are read, at least once per row of blocks.
void jpegProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        char reason[80];
        std::snprintf(reason, sizeof reason, "the JPEG file has more than %d scans", kMaxScans);
        jpegRefuse(cinfo, reason);
    }
}

struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    jpeg_progress_mgr progress{};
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
    r->progress.progress_monitor = jpegProgress;
    r->cinfo.progress = &r->progress;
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
    r->err.oneHuffmanScan = !r->cinfo.arith_code && !jpeg_has_multiple_scans(&r->cinfo);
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
    if (!reader.cinfo.arith_code) {
        // Every block of every component is coded: with Huffman codes at least
        // its DC and end-of-block symbols, a bit each, or in a progressive
        // file at least the DC symbol of its first scan. (Arithmetic coding
        // has no such floor: a uniform picture costs next to nothing.)
        std::uint64_t blocks = 0;
        for (int i = 0; i < reader.cinfo.num_components; ++i) {
            const jpeg_component_info& c = reader.cinfo.comp_info[i];
            blocks += std::uint64_t{c.width_in_blocks} * c.height_in_blocks;
        }
        CheckDataCanHold(reader.cinfo.output_width, reader.cinfo.output_height,
                         blocks * (reader.cinfo.progressive_mode ? 1 : 2), 8, data.size());
    }
    Image image = Image::ForOverwrite(static_cast<int>(reader.cinfo.output_width),
                                      static_cast<int>(reader.cinfo.output_height));
    std::vector<std::uint8_t> rowBuffer(static_cast<std::size_t>(reader.cinfo.output_width) * 4);
    if (!decodeJpeg(&reader, image.bits(), image.stride(), rowBuffer.data())) {
        Refuse(reader.err.message[0] != '\0' ? reader.err.message : "the file is damaged");
    }
    return image;
}

}  // namespace rw::readers
