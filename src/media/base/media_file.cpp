/*
 * Opens a video file for decoding and rewinds a demuxer to its start. OpenVideo fills an
 * OpenedVideo step by step: open the input, read stream info, pick the video stream, then set up
 * and open a threaded decoder, with every failure thrown through FailOpenVideo. RewindToStart
 * tries a byte seek and a time seek in the order BytesFirst picks, with the caller's land callback
 * judging each landing.
 */
#include "media/base/media_file.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "core/base/error.h"

namespace rw::media {
namespace {

enum class RewindWay { ByBytes, ByTime };

bool Rewind(AVFormatContext& format, int streamIndex, std::int64_t startTs, RewindWay way) {
    // Skipped for formats that forbid byte seeks; stream -1 with AVSEEK_FLAG_BYTE asks for byte 0.
    if (way == RewindWay::ByBytes) {
        // The demuxer clamps the position to where its data starts.
        return (format.iformat->flags & AVFMT_NO_BYTE_SEEK) == 0 &&
               av_seek_frame(&format, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
    }
    // The range INT64_MIN..startTs asks for a point at or before startTs; if that is refused,
    // av_seek_frame with AVSEEK_FLAG_BACKWARD tries the same target.
    return avformat_seek_file(&format, streamIndex, std::numeric_limits<std::int64_t>::min(),
                              startTs, startTs, 0) >= 0 ||
           av_seek_frame(&format, streamIndex, startTs, AVSEEK_FLAG_BACKWARD) >= 0;
}

// The rule ffplay seeks by: bytes for formats that allow time stamp jumps
// (MPEG program and transport streams), whose time seeks are guesses.
bool BytesFirst(const AVFormatContext& format) {
    return (format.iformat->flags & AVFMT_TS_DISCONT) != 0 &&
           std::strcmp(format.iformat->name, "ogg") != 0;
}

}  // namespace

// Always throws, lower-casing the reason's first letter to follow the colon: "Not enough memory"
// reads "not enough memory"; an empty reason stays empty.
void FailOpenVideo(const std::string& fileName, std::string reason) {
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    throw Error("Cannot open the video " + fileName + ": " + reason);
}

OpenedVideo OpenVideo(const std::string& fileName, AVIOContext* input) {
    OpenedVideo opened;
    AVFormatContext* format = nullptr;
    // With a caller's I/O context, the format reads through it and the name serves only in
    // messages; otherwise avformat_open_input allocates the context and opens the name.
    if (input != nullptr) {
        format = avformat_alloc_context();
        if (format == nullptr) {
            FailOpenVideo(fileName, "not enough memory");
        }
        format->pb = input;
    }
    // On failure avformat_open_input frees the context, never the input.
    if (const int error = avformat_open_input(&format, input != nullptr ? "" : fileName.c_str(),
                                              nullptr, nullptr);
        error < 0) {
        FailOpenVideo(fileName, FfmpegErrorText(error));
    }
    // Owned from here, so each later failure closes the format as the exception leaves.
    opened.format.reset(format);
    if (const int error = avformat_find_stream_info(format, nullptr); error < 0) {
        FailOpenVideo(fileName, FfmpegErrorText(error));
    }

    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A cover image stored as a stream counts as no video, even when it is the best stream found.
    if (index < 0 || (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
        FailOpenVideo(fileName, "it holds no video");
    }
    opened.streamIndex = index;
    opened.stream = format->streams[index];

    const AVCodecID codecId = opened.stream->codecpar->codec_id;
    const AVCodec* decoder = avcodec_find_decoder(codecId);
    if (decoder == nullptr) {
        FailOpenVideo(fileName, codecId == AV_CODEC_ID_NONE
                                    ? std::string("its video codec is unknown")
                                    : "its video codec " + std::string(avcodec_get_name(codecId)) +
                                          " is not supported");
    }
    opened.codec.reset(avcodec_alloc_context3(decoder));
    if (!opened.codec) {
        FailOpenVideo(fileName, "not enough memory");
    }
    if (const int error =
            avcodec_parameters_to_context(opened.codec.get(), opened.stream->codecpar);
        error < 0) {
        FailOpenVideo(fileName, FfmpegErrorText(error));
    }
    opened.codec->pkt_timebase = opened.stream->time_base;
    opened.codec->thread_count = 0;  // one per core
    opened.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (const int error = avcodec_open2(opened.codec.get(), decoder, nullptr); error < 0) {
        FailOpenVideo(fileName, FfmpegErrorText(error));
    }
    return opened;
}

bool RewindToStart(AVFormatContext& format, int streamIndex, std::int64_t startTs,
                   const std::function<bool()>& land) {
    const RewindWay ways[2] = {
        BytesFirst(format) ? RewindWay::ByBytes : RewindWay::ByTime,
        BytesFirst(format) ? RewindWay::ByTime : RewindWay::ByBytes,
    };
    for (const RewindWay way : ways) {
        // A way counts only if its seek succeeds and land() accepts the landing; if both fail, the
        // format stays where the last attempt left it.
        if (Rewind(format, streamIndex, startTs, way) && land()) {
            return true;
        }
    }
    return false;
}

}  // namespace rw::media
