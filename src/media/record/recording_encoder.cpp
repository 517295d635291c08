/*
 * Builds one FFmpeg video encoder for a recording and turns each 24-bit picture into the frame it
 * encodes. The constructor pads the coded size to the codec's multiple, sets per-codec quality and
 * key-frame options, opens the context and allocates one reusable frame, plus a swscale context
 * from BGR24 for the YUV codecs. send() refills that frame through fill() with the slot as pts;
 * packets come out of receive(), and after flush() it returns the rest until AVERROR_EOF.
 */
#include "media/record/recording_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

#include "core/base/error.h"
#include "media/avi/rgb555_frame.h"

namespace rw::media {
namespace {

// RoundUp(637, 4) = 640 / 4 * 4 = 640 and RoundUp(101, 2) = 102; a side that is already a multiple
// stays as it is.
int RoundUp(int side, int multiple) {
    return (side + multiple - 1) / multiple * multiple;
}

AVPixelFormat PixelFormatOf(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::MsVideo1:
            return AV_PIX_FMT_RGB555LE;
        case RecordingCodec::MotionJpeg:
            return AV_PIX_FMT_YUVJ420P;
        case RecordingCodec::Mpeg4Part2:
        case RecordingCodec::H264:
            return AV_PIX_FMT_YUV420P;
        case RecordingCodec::Uncompressed:
            return AV_PIX_FMT_BGR24;
    }
    return AV_PIX_FMT_NONE;
}

// Repeats the last column and row of the picture's part of a plane into the
// padding to its right and below.
void PadPlane(AVFrame& frame, int plane, int width, int height, int codedWidth, int codedHeight) {
    // Needs a width and height of at least 1, as column width - 1 and row height - 1 are copied;
    // with no padding both loops do nothing.
    std::uint8_t* data = frame.data[plane];
    const int stride = frame.linesize[plane];
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        std::fill(row + width, row + codedWidth, row[width - 1]);
    }
    for (int y = height; y < codedHeight; ++y) {
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    data + static_cast<std::ptrdiff_t>(height - 1) * stride,
                    static_cast<std::size_t>(codedWidth));
    }
}

}  // namespace

RecordingEncoder::RecordingEncoder(RecordingCodec codec, int width, int height, int framesPerSecond)
    : codec_(codec), width_(width), height_(height) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(EncoderName(codec));
    if (encoder == nullptr) {
        throw Error(std::string("FFmpeg has no ") + EncoderName(codec) + " encoder.");
    }
    context_.reset(avcodec_alloc_context3(encoder));
    frame_.reset(av_frame_alloc());
    if (!context_ || !frame_) {
        throw Error("Not enough memory for the video encoder.");
    }
    AVCodecContext& c = *context_;
    // MS Video 1 codes 4 x 4 blocks, 4:2:0 pairs of rows and columns, and a
    // bitmap's rows take whole 4-byte words.
    const int multiple = codec == RecordingCodec::MsVideo1       ? 4
                         : codec == RecordingCodec::Uncompressed ? 1
                                                                 : 2;
    // Uncompressed widths round to 4 pixels so that 3-byte pixels fill whole 4-byte words: 637
    // becomes 640, 1920 bytes a row; the height stays.
    c.width = RoundUp(width, codec == RecordingCodec::Uncompressed ? 4 : multiple);
    c.height = RoundUp(height, multiple);
    c.pix_fmt = PixelFormatOf(codec);
    c.time_base = AVRational{1, framesPerSecond};
    c.framerate = AVRational{framesPerSecond, 1};
    AVDictionary* options = nullptr;
    switch (codec) {
        case RecordingCodec::MsVideo1:
            c.gop_size = 0;
            c.keyint_min = 0;
            break;
        case RecordingCodec::MotionJpeg:
            c.color_range = AVCOL_RANGE_JPEG;
            // With AV_CODEC_FLAG_QSCALE every frame uses the fixed quantizer global_quality /
            // FF_QP2LAMBDA, here 3, rather than aiming at a bit rate.
            c.flags |= AV_CODEC_FLAG_QSCALE;
            c.global_quality = FF_QP2LAMBDA * 3;
            break;
        case RecordingCodec::Mpeg4Part2:
            codecTag_ = MKTAG('F', 'M', 'P', '4');
            c.flags |= AV_CODEC_FLAG_QSCALE;
            c.global_quality = FF_QP2LAMBDA * 4;
            // A key frame at least every two seconds, 60 frames at 30 per second; with no
            // B-frames, packets leave in frame order.
            c.gop_size = framesPerSecond * 2;
            c.max_b_frames = 0;
            break;
        case RecordingCodec::H264:
            codecTag_ = MKTAG('H', '2', '6', '4');
            c.gop_size = framesPerSecond * 2;
            c.max_b_frames = 0;
            // A live source: no frames held back for look-ahead, so each
            // packet leaves with its frame and the writer keeps pace.
            av_dict_set(&options, "preset", "fast", 0);
            av_dict_set(&options, "tune", "zerolatency", 0);
            break;
        case RecordingCodec::Uncompressed:
            break;
    }
    // avcodec_open2 takes the options it used out of the dictionary, which is freed whether or not
    // the open succeeded.
    const int opened = avcodec_open2(&c, encoder, &options);
    av_dict_free(&options);
    if (opened < 0) {
        throw Error(std::string("The ") + EncoderName(codec) +
                    " encoder refused the picture size " + std::to_string(width) + " x " +
                    std::to_string(height) + ": " + FfmpegErrorText(opened));
    }
    // One buffer at the coded size holds the picture and its padding, and it is reused for every
    // frame.
    frame_->format = c.pix_fmt;
    frame_->width = c.width;
    frame_->height = c.height;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) {
        throw Error("Not enough memory for the video encoder.");
    }
    if (codec == RecordingCodec::MotionJpeg || codec == RecordingCodec::Mpeg4Part2 ||
        codec == RecordingCodec::H264) {
        // yuvj420p is yuv420p at full range; swscale is told the range
        // rather than the old format name.
        scale_.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height,
                                    AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scale_) {
            throw Error("Not enough memory for the video encoder.");
        }
        const int fullRange = codec == RecordingCodec::MotionJpeg ? 1 : 0;
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        // The source is marked as full-range RGB and the output as limited range for MPEG-4 and
        // H.264 but full range for Motion JPEG, with BT.601 both ways; contrast and saturation are
        // 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(scale_.get(), coefficients, 1, coefficients, fullRange, 0, 1 << 16,
                                 1 << 16);
    }
}

void RecordingEncoder::fill(const Image& picture) {
    AVFrame& frame = *frame_;
    switch (codec_) {
        case RecordingCodec::MsVideo1:
            FillRgb555Frame(picture, Rgb{0, 0, 0}, frame);
            return;
        case RecordingCodec::Uncompressed:
            // An AVI's bitmap rows run bottom-up.
            for (int y = 0; y < height_; ++y) {
                // Picture row y lands in frame row height_ - 1 - y: with 480 rows, row 0 goes to
                // frame row 479.
                std::uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(height_ - 1 - y) *
                                                        frame.linesize[0];
                std::memcpy(row, picture.row(y), static_cast<std::size_t>(width_) * 3);
                // A width of 637 coded as 640 fills pixels 637 to 639 with a copy of pixel 636.
                for (int x = width_; x < frame.width; ++x) {
                    std::memcpy(row + x * 3, row + (width_ - 1) * 3, 3);
                }
            }
            return;
        default:
            break;
    }
    const std::uint8_t* source[1] = {picture.bits()};
    const int sourceStride[1] = {static_cast<int>(picture.stride())};
    // Converts the picture's height_ rows into the top of the frame; the padding rows below are
    // filled afterwards.
    sws_scale(scale_.get(), source, sourceStride, 0, height_, frame.data, frame.linesize);
    const int codedWidth = frame.width;
    const int codedHeight = frame.height;
    if (codedWidth != width_ || codedHeight != height_) {
        // Only the luma plane has the odd column or row; sws filled the
        // chroma planes' last ones from the picture.
        PadPlane(frame, 0, width_, height_, codedWidth, codedHeight);
    }
}

int RecordingEncoder::send(const Image& picture, std::int64_t slot) {
    // The encoder may still reference the buffer from the last send; making the frame writable
    // gives it its own buffer before fill() overwrites it, and a failure returns before anything
    // is filled.
    if (const int writable = av_frame_make_writable(frame_.get()); writable < 0) {
        return writable;
    }
    fill(picture);
    frame_->pts = slot;
    return avcodec_send_frame(context_.get(), frame_.get());
}

int RecordingEncoder::flush() {
    // A null frame marks the end of the stream; receive() then returns the held packets and
    // finally AVERROR_EOF.
    return avcodec_send_frame(context_.get(), nullptr);
}

int RecordingEncoder::receive(AVPacket& packet) {
    return avcodec_receive_packet(context_.get(), &packet);
}

}  // namespace rw::media
