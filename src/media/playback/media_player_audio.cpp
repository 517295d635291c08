// MediaPlayer's audio thread: decodes the sound and resamples it for the device.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "media/playback/media_player_impl.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace rw::media {
namespace {

// The longest silence put before sound that starts after the picture.
constexpr MediaTime kMaxLeadingSilence = 10 * kUnitsPerSecond;

// swr_free takes the address of a pointer and nulls it, so the deleter hands over the address of
// its own copy.
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// Owns an AVChannelLayout's allocation, if any.
struct ChannelLayout {
    // Starts zeroed, so the destructor can uninit it whether or not a copy or default filled it;
    // copying is deleted so one allocation never has two owners.
    AVChannelLayout layout{};
    ChannelLayout() = default;
    explicit ChannelLayout(int channels) { av_channel_layout_default(&layout, channels); }
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;
    ~ChannelLayout() { av_channel_layout_uninit(&layout); }
};

}  // namespace

// Runs until the audio queue yields nothing (stopping) or the null packet that ends the file has
// drained the decoder; output returning false, when the ring write fails, ends it early.
void MediaPlayer::Impl::playAudio(MediaTime runStart) {
    // Decided once per run: without a device the sound is still decoded and counted, and
    // `following` still advances, but nothing is written to the ring.
    const bool toDevice = host.isOpen() && !host.failed();
    FramePtr received(av_frame_alloc());
    if (!received) {
        return;
    }
    ResamplerPtr resampler;
    std::vector<std::uint8_t> out;
    // Sound before runStart is left out; sound starting after it is preceded by silence.
    bool aligning = true;
    // Sound that cannot be resampled is dropped, packets still taken so the reader goes on.
    bool unplayable = false;
    // The time after the sound put out last, for sound without stamps.
    MediaTime following = runStart;
    // Puts out sound whose first sample is stamped `pts`: the clock follows the stamps.
    const auto output = [&](const std::uint8_t* data, std::int64_t samples, MediaTime pts) {
        if (samples <= 0) {
            return true;
        }
        audioSamples += samples;
        // E.g. pts 0 with 24000 samples at 48000 Hz puts `following` half a second on.
        following = pts + samples * kUnitsPerSecond / pcm.rate;
        if (!toDevice) {
            return true;
        }
        return ring.write(data, static_cast<std::size_t>(samples) * pcm.bytesPerFrame(), pts);
    };
    const auto resample = [&](const AVFrame* frame) -> std::int64_t {
        const int inSamples = frame != nullptr ? frame->nb_samples : 0;
        // With no frame (inSamples 0) this is what the resampler still buffers, which the final
        // flush drains.
        const int capacity = swr_get_out_samples(resampler.get(), inSamples);
        if (capacity <= 0) {
            return 0;
        }
        out.resize(static_cast<std::size_t>(capacity) * pcm.bytesPerFrame());
        std::uint8_t* target = out.data();
        return swr_convert(
            resampler.get(), &target, capacity,
            frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
            inSamples);
    };
    const auto handle = [&](const AVFrame& frame) {
        if (unplayable) {
            return true;
        }
        // Built from the first decoded frame's layout, sample format and rate, and kept for the
        // rest of the run.
        if (!resampler) {
            ChannelLayout in;
            // A frame with an unspecified channel order gets the default layout for its channel
            // count.
            if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_copy(&in.layout, &frame.ch_layout);
            } else {
                av_channel_layout_default(&in.layout, frame.ch_layout.nb_channels);
            }
            ChannelLayout outLayout(pcm.channels);
            SwrContext* made = nullptr;
            if (swr_alloc_set_opts2(&made, &outLayout.layout, pcm.sampleFormat, pcm.rate,
                                    &in.layout, static_cast<AVSampleFormat>(frame.format),
                                    frame.sample_rate, 0, nullptr) < 0) {
                // From here every frame is dropped, but packets are still taken so the reader is
                // not held up.
                unplayable = true;
                return true;
            }
            resampler.reset(made);
            if (swr_init(resampler.get()) < 0) {
                resampler.reset();
                unplayable = true;
                return true;
            }
        }
        const std::int64_t samples = resample(&frame);
        if (samples <= 0) {
            return true;
        }
        // A frame without a stamp follows straight on from the sound put out last.
        const MediaTime start = audioStart(frame).value_or(following);
        std::int64_t skip = 0;
        if (aligning) {
            if (start < runStart) {
                // E.g. a frame stamped 0.1 s before runStart at 48000 Hz loses its first 4800
                // samples; a frame wholly before it is dropped and alignment waits for the next.
                skip = std::min<std::int64_t>(
                    samples, av_rescale(runStart - start, pcm.rate, kUnitsPerSecond));
                if (skip == samples) {
                    return true;
                }
            } else if (start > runStart) {
                // E.g. sound starting 0.25 s after runStart at 48000 Hz gets 12000 silent samples
                // stamped runStart, capped at kMaxLeadingSilence.
                const std::int64_t silence = av_rescale(
                    std::min(start - runStart, kMaxLeadingSilence), pcm.rate, kUnitsPerSecond);
                std::vector<std::uint8_t> quiet(
                    static_cast<std::size_t>(silence) * pcm.bytesPerFrame(),
                    pcm.sampleFormat == AV_SAMPLE_FMT_U8 ? 0x80 : 0);
                if (!output(quiet.data(), silence, runStart)) {
                    return false;
                }
            }
            // Only the first frame put out is aligned; later ones keep their own stamps.
            aligning = false;
        }
        return output(out.data() + skip * pcm.bytesPerFrame(), samples - skip,
                      start + skip * kUnitsPerSecond / pcm.rate);
    };

    for (;;) {
        std::optional<PacketPtr> packet = queues.pop(PacketQueues::kAudio);
        if (!packet) {
            return;
        }
        // The null end-of-file packet switches the decoder to draining, so the inner loop then
        // takes every frame it holds until AVERROR_EOF.
        avcodec_send_packet(audioCodec.get(), packet->get());
        for (;;) {
            const int got = avcodec_receive_frame(audioCodec.get(), received.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                break;
            }
            if (got < 0) {
                continue;
            }
            const bool goOn = handle(*received);
            // Unreferenced before a possible return so the frame can be reused for the next
            // receive.
            av_frame_unref(received.get());
            if (!goOn) {
                return;
            }
        }
        if (!*packet) {
            break;
        }
    }
    // Flushed only once sound has been put out; otherwise the tail would skip alignment against
    // runStart.
    if (resampler && !aligning) {
        if (const std::int64_t rest = resample(nullptr);
            rest > 0 && !output(out.data(), rest, following)) {
            return;
        }
    }
    ring.markEnded();
}

}  // namespace rw::media
