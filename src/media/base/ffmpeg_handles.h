#pragma once

// Owners for the FFmpeg objects of the media layer; private to its sources.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace rw::media {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output context and the file it writes through: avformat_free_context
// leaves the file open.
struct OutputContextFreer {
    void operator()(AVFormatContext* context) const {
        avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFreer>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using ScaleContextPtr = std::unique_ptr<SwsContext, ScaleContextFreer>;

// Drops the data a packet refers to when the scope ends; the packet itself stays.
class PacketDataRelease {
public:
    explicit PacketDataRelease(AVPacket* packet) : packet_(packet) {}
    PacketDataRelease(const PacketDataRelease&) = delete;
    PacketDataRelease& operator=(const PacketDataRelease&) = delete;
    ~PacketDataRelease() { av_packet_unref(packet_); }

private:
    AVPacket* packet_;
};

// FFmpeg's sentence for an error code.
inline std::string FfmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0) {
        return "error " + std::to_string(error);
    }
    return text;
}

}  // namespace rw::media
