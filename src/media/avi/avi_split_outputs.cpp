#include "media/avi/avi_split_outputs.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/base/error.h"

namespace rw::media {
namespace {

// Audio bytes gathered before a write: a few seconds of most tracks.
constexpr std::size_t kGatheredBytes = 256 * 1024;

// The source's FourCC where the AVI muxer maps it to the same codec, or where
// the muxer knows no FourCC for the codec at all; else 0, so the muxer writes
// its own for the codec.
unsigned OutputCodecTag(const AVOutputFormat& avi, const AVCodecParameters& source) {
    if (avi.codec_tag == nullptr) {
        return source.codec_tag;
    }
    unsigned muxerTag = 0;
    if (av_codec_get_id(avi.codec_tag, source.codec_tag) == source.codec_id ||
        av_codec_get_tag2(avi.codec_tag, source.codec_id, &muxerTag) == 0) {
        return source.codec_tag;
    }
    return 0;
}

// Runs `write`, making sure an error it throws names the file: the WAV
// writer's own limits (a file past 4 GiB) do not.
template <typename Write>
void NamingTheFile(const std::filesystem::path& path, Write&& write) {
    try {
        write();
    } catch (const Error& e) {
        std::string message = e.what();
        if (message.find(path.string()) != std::string::npos) {
            throw;
        }
        if (!message.empty()) {
            message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        }
        throw Error("Cannot write the file " + path.string() + ": " + message);
    }
}

// The output's pending file, an error making it worded as the outputs' own.
PendingFile CreatedFile(const std::filesystem::path& path) {
    try {
        return PendingFile(path);
    } catch (const TemporaryFileError& e) {
        throw Error("Cannot create the file " + path.string() + ": " + e.reason());
    }
}

}  // namespace

VideoCopyOutput::VideoCopyOutput(const std::filesystem::path& path, const AVStream& source)
    : file_(CreatedFile(path)), sourceTimeBase_(source.time_base) {
    const std::string cannotCreate = "Cannot create the file " + path.string() + ": ";
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "avi", nullptr) < 0) {
        throw Error(cannotCreate + "not enough memory");
    }
    output_.reset(output);
    stream_ = avformat_new_stream(output, nullptr);
    if (stream_ == nullptr || avcodec_parameters_copy(stream_->codecpar, source.codecpar) < 0) {
        throw Error(cannotCreate + "not enough memory");
    }
    stream_->codecpar->codec_tag = OutputCodecTag(*output->oformat, *source.codecpar);
    stream_->time_base = source.time_base;
    stream_->avg_frame_rate = source.avg_frame_rate;
    stream_->r_frame_rate = source.r_frame_rate;
    stream_->sample_aspect_ratio = source.sample_aspect_ratio;

    // "file:" keeps a name with a colon from being taken for a protocol.
    const std::string url = "file:" + file_.temporary().string();
    if (const int error = avio_open(&output->pb, url.c_str(), AVIO_FLAG_WRITE); error < 0) {
        throw Error(file_.shownMessage(cannotCreate + FfmpegErrorText(error)));
    }
    if (const int error = avformat_write_header(output, nullptr); error < 0) {
        fail(output->pb->error < 0 ? output->pb->error : error);
    }
}

void VideoCopyOutput::fail(int error) const {
    throw Error("Cannot write the file " + file_.path().string() + ": " + FfmpegErrorText(error));
}

void VideoCopyOutput::write(AVPacket& packet) {
    if (packet.dts != AV_NOPTS_VALUE) {
        nextDts_ = packet.dts + std::max<std::int64_t>(packet.duration, 1);
    }
    ++written_;
    packet.stream_index = 0;
    packet.pos = -1;
    av_packet_rescale_ts(&packet, sourceTimeBase_, stream_->time_base);
    if (const int error = av_write_frame(output_.get(), &packet); error < 0) {
        fail(error);
    }
}

void VideoCopyOutput::padTo(std::int64_t end) {
    if (nextDts_ == AV_NOPTS_VALUE || end <= nextDts_ || end - nextDts_ > written_) {
        return;
    }
    // The muxer fills the gap before a packet with empty chunks, and an empty
    // packet is one more.
    PacketPtr empty(av_packet_alloc());
    if (!empty) {
        throw Error("Cannot write the file " + file_.path().string() + ": not enough memory");
    }
    empty->dts = end - 1;
    empty->pts = end - 1;
    empty->duration = 1;
    write(*empty);
}

void VideoCopyOutput::finish() {
    if (const int error = av_write_trailer(output_.get()); error < 0) {
        fail(error);
    }
    if (const int error = avio_closep(&output_->pb); error < 0) {
        fail(error);
    }
}

void VideoCopyOutput::discard() noexcept {
    output_.reset();
    file_.discard();
}

AudioWavOutput::AudioWavOutput(const std::filesystem::path& path,
                               std::span<const std::uint8_t> formatBlock)
    : file_(CreatedFile(path)), sink_(file_.temporary(), path), writer_(sink_) {
    NamingTheFile(path, [&] { writer_.start(formatBlock); });
    gathered_.reserve(kGatheredBytes);
}

void AudioWavOutput::write(std::span<const std::uint8_t> bytes) {
    if (gathered_.size() + bytes.size() > kGatheredBytes) {
        flush();
    }
    if (bytes.size() >= kGatheredBytes) {
        NamingTheFile(file_.path(), [&] { writer_.write(bytes); });
    } else {
        gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
    }
}

void AudioWavOutput::flush() {
    if (!gathered_.empty()) {
        NamingTheFile(file_.path(), [&] { writer_.write(gathered_); });
        gathered_.clear();
    }
}

void AudioWavOutput::finish() {
    flush();
    writer_.stop();
    sink_.close();
}

void AudioWavOutput::discard() noexcept {
    file_.discard();
}

}  // namespace rw::media
