// MediaPlayer: opening a file and its decoders, and decoding forward to the picture at a time.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "core/base/error.h"
#include "media/playback/media_player_impl.h"

namespace rw::media {
namespace {

// Packets read while looking for the picture at a seek target.
constexpr int kMaxPrimingPackets = 100000;

}  // namespace

void MediaPlayer::Impl::openFile(const std::filesystem::path& file) {
    fileName = file.string();
    openVideoCodec();
    openAudioCodec();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    queues.setHasAudio(audioIndex >= 0);
    primeAt(0, true);
    width = primed.front().frame->width;
    height = primed.front().frame->height;
    try {
        Image::checkSize(width, height);
    } catch (const Error&) {
        failOpen("its frames are too large (" + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels)");
    }
    measureDuration();
}

void MediaPlayer::Impl::openVideoCodec() {
    OpenedVideo opened = OpenVideo(fileName);
    format = std::move(opened.format);
    videoCodec = std::move(opened.codec);
    const AVStream* stream = opened.stream;
    videoIndex = opened.streamIndex;
    videoTimeBase = stream->time_base;
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        rate = stream->r_frame_rate;
    }
    if (rate.num > 0 && rate.den > 0) {
        frameUnits = std::max<MediaTime>(1, av_rescale_q(1, av_inv_q(rate), kUnitTimeBase));
    }
}

// A file whose sound cannot be decoded plays without it.
void MediaPlayer::Impl::openAudioCodec() {
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return;
    }
    AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) {
        return;
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        return;
    }
    codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return;
    }
    audioCodec = std::move(codec);
    audioIndex = index;
    audioTimeBase = stream->time_base;
}

void MediaPlayer::Impl::measureDuration() {
    std::int64_t endMicroseconds = AV_NOPTS_VALUE;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        endMicroseconds =
            format->duration + (format->start_time != AV_NOPTS_VALUE ? format->start_time : 0);
    }
    if (endMicroseconds != AV_NOPTS_VALUE) {
        durationUnits = av_rescale_q(endMicroseconds, AV_TIME_BASE_Q, kUnitTimeBase) - originUnits;
    } else if (const AVStream* stream = format->streams[videoIndex];
               stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        durationUnits =
            av_rescale_q(start + stream->duration - originPts, videoTimeBase, kUnitTimeBase);
    }
    durationUnits = std::max<MediaTime>(durationUnits, 0);
    if (format->duration_estimation_method == AVFMT_DURATION_FROM_PTS) {
        measureToLastPicture();
    }
}

// FFmpeg estimates the length of a file without an index (MPEG program
// streams) from the stamps of its last packets, which misses pictures stored
// ahead of their time, and seeks stop at the length. Decoding the end finds
// the last picture; then the first is primed again.
void MediaPlayer::Impl::measureToLastPicture() {
    if (reposition(std::max<MediaTime>(0, durationUnits - kUnitsPerSecond)) &&
        primeAt(std::numeric_limits<MediaTime>::max(), false)) {
        durationUnits = std::max(durationUnits, primed.front().start + frameUnits);
    }
    if (!primeFromStart(0)) {
        failOpen("no frame in it can be decoded");
    }
}

// Stamps missing or out of order follow on from the picture before.
MediaTime MediaPlayer::Impl::videoStart(const AVFrame& frame) {
    std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = frame.pts;
    }
    MediaTime start = 0;
    if (pts != AV_NOPTS_VALUE) {
        start = av_rescale_q(pts - originPts, videoTimeBase, kUnitTimeBase);
    } else if (lastVideoStart) {
        start = *lastVideoStart + frameUnits;
    }
    if (lastVideoStart && start <= *lastVideoStart) {
        start = *lastVideoStart + frameUnits;
    }
    lastVideoStart = start;
    return start;
}

std::optional<MediaTime> MediaPlayer::Impl::audioStart(const AVFrame& frame) const {
    std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = frame.pts;
    }
    if (pts == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return av_rescale_q(pts, audioTimeBase, kUnitTimeBase) - originUnits;
}

bool MediaPlayer::Impl::reposition(MediaTime t) {
    const bool moved =
        av_seek_frame(format.get(), videoIndex, seekTicks(t), AVSEEK_FLAG_BACKWARD) >= 0;
    flushDecoders();
    return moved;
}

// A landing from the start counts only when its first picture is the file's
// first: MPEG program and transport streams may land a group of pictures on.
bool MediaPlayer::Impl::primeFromStart(MediaTime t) {
    bool decoded = false;
    RewindToStart(*format, videoIndex, originPts, [&] {
        flushDecoders();
        decoded = primeAt(t, false);
        return decoded && firstPrimedStart == 0;
    });
    return decoded;
}

void MediaPlayer::Impl::flushDecoders() {
    avcodec_flush_buffers(videoCodec.get());
    if (audioCodec) {
        avcodec_flush_buffers(audioCodec.get());
    }
    queues.clear();
    primed.clear();
    lastVideoStart.reset();
}

// Decodes forward to the picture whose span holds t and keeps it, and the
// picture after it when one was decoded, for playback. Sound read on the way
// waits in its queue. When opening, the first picture defines time 0.
bool MediaPlayer::Impl::primeAt(MediaTime t, bool opening) {
    FramePtr received(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!received || !packet) {
        throw Error("Not enough memory to decode the video");
    }
    std::optional<PrimedFrame> atTarget;
    std::optional<PrimedFrame> after;
    firstPrimedStart.reset();
    // Takes what the decoder has ready; true once the pictures needed are there.
    const auto takeFrames = [&] {
        for (;;) {
            const int got = avcodec_receive_frame(videoCodec.get(), received.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return false;
            }
            if (got < 0) {
                continue;  // a picture that failed; the next one may not
            }
            if (opening && !atTarget) {
                std::int64_t pts = received->best_effort_timestamp;
                originPts = pts != AV_NOPTS_VALUE ? pts : 0;
                originUnits = av_rescale_q(originPts, videoTimeBase, kUnitTimeBase);
            }
            PrimedFrame frame{FramePtr(av_frame_alloc()), 0};
            if (!frame.frame) {
                throw Error("Not enough memory to decode the video");
            }
            av_frame_move_ref(frame.frame.get(), received.get());
            frame.start = videoStart(*frame.frame);
            if (!firstPrimedStart) {
                firstPrimedStart = frame.start;
            }
            if (!atTarget || frame.start <= t) {
                atTarget = std::move(frame);
                if (opening) {
                    return true;
                }
            } else {
                after = std::move(frame);
                return true;
            }
        }
    };

    int readErrors = 0;
    bool drained = false;
    for (int packets = 0; !drained && packets < kMaxPrimingPackets; ++packets) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            if (read == AVERROR_EOF || (format->pb != nullptr && avio_feof(format->pb) != 0) ||
                ++readErrors > kMaxReadErrors) {
                avcodec_send_packet(videoCodec.get(), nullptr);
                drained = true;
                if (takeFrames()) {
                    break;
                }
            }
            continue;
        }
        readErrors = 0;
        if (packet->stream_index == audioIndex) {
            PacketPtr sound(av_packet_alloc());
            if (sound) {
                av_packet_move_ref(sound.get(), packet.get());
                queues.push(PacketQueues::kAudio, std::move(sound));
            }
            continue;
        }
        PacketDataRelease release(packet.get());
        if (packet->stream_index != videoIndex) {
            continue;
        }
        // Whatever the decoder holds was taken before this packet: it has room.
        avcodec_send_packet(videoCodec.get(), packet.get());
        if (takeFrames()) {
            break;
        }
    }
    if (!atTarget) {
        if (opening) {
            failOpen("no frame in it can be decoded");
        }
        return false;
    }
    primed.clear();
    primed.push_back(std::move(*atTarget));
    if (after) {
        primed.push_back(std::move(*after));
    }
    return true;
}

}  // namespace rw::media
