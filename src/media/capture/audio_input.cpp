/*
 * Opens the system's sound input through libavdevice, trying PulseAudio first and then ALSA, and
 * wraps the opened format context in a DeviceAudioSource. That source reads packets on its own
 * thread and hands each packet's samples to the callback. One Interrupt, installed as the format
 * context's interrupt callback, bounds the open by a deadline and later lets stop() break a
 * blocking read. The reasons each format failed are gathered into one message joined by "; ".
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavdevice/avdevice.h>
}

#include "core/base/error.h"
#include "media/base/ffmpeg_handles.h"
#include "media/capture/audio_source.h"

namespace rw::media {
namespace {

using Clock = std::chrono::steady_clock;
// A device that has not answered by then is taken as missing.
constexpr auto kOpenTimeout = std::chrono::seconds(5);
// These are only asked of the device as options; the source reports the rate and channel count of
// the stream that actually opened.
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

// Lets a blocking libavformat call end: when the source stops, or when
// opening takes too long.
struct Interrupt {
    std::atomic<bool> stop{false};
    // Starts as the latest time point, meaning no deadline. It is kept as a tick count so it can
    // be atomic.
    std::atomic<Clock::rep> deadline{Clock::time_point::max().time_since_epoch().count()};

    static int check(void* opaque) {
        const auto& self = *static_cast<const Interrupt*>(opaque);
        // A non-zero result makes libavformat abandon the call that is blocking.
        return self.stop.load() || Clock::now().time_since_epoch().count() > self.deadline.load();
    }
};

class DeviceAudioSource : public AudioSource {
public:
    DeviceAudioSource(std::unique_ptr<Interrupt> interrupt, FormatContextPtr input)
        : interrupt_(std::move(interrupt)), input_(std::move(input)) {
        // OpenDevice has already checked that stream 0 exists, holds 16-bit samples and has at
        // least one channel.
        const AVCodecParameters& par = *input_->streams[0]->codecpar;
        sampleRate_ = par.sample_rate;
        channels_ = par.ch_layout.nb_channels;
    }
    ~DeviceAudioSource() override { stop(); }

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }

    void start(Callback callback) override {
        // Joins any earlier thread first; the flag can then be cleared without reviving the old
        // thread.
        stop();
        interrupt_->stop = false;
        thread_ = std::thread([this, callback = std::move(callback)] { read(callback); });
    }

    void stop() override {
        interrupt_->stop = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    void read(const Callback& callback) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) {
            return;
        }
        const AVRational timeBase = input_->streams[0]->time_base;
        // Interleaved 16-bit samples take 2 bytes per channel, so stereo is 4 bytes per frame and
        // a 4096-byte packet holds 1024 frames.
        const int frameBytes = 2 * channels_;
        while (!interrupt_->stop) {
            const int got = av_read_frame(input_.get(), packet.get());
            // EAGAIN means no data yet: the loop polls every 5 ms and checks the stop flag between
            // tries.
            if (got == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (got < 0) {
                return;  // the device went away: the movie goes on without sound
            }
            PacketDataRelease release(packet.get());
            // Packet times are rescaled to the microseconds the callback promises; a packet
            // without a time stamp is stamped 0.
            const std::int64_t timestamp =
                packet->pts == AV_NOPTS_VALUE
                    ? 0
                    : av_rescale_q(packet->pts, timeBase, AVRational{1, 1'000'000});
            callback(reinterpret_cast<const std::int16_t*>(packet->data),
                     static_cast<std::size_t>(packet->size / frameBytes), timestamp);
        }
    }

    std::unique_ptr<Interrupt> interrupt_;
    FormatContextPtr input_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::thread thread_;
};

// Opens one libavdevice input, or tells why not.
std::unique_ptr<AudioSource> OpenDevice(const char* format, std::string& why) {
    const AVInputFormat* input = av_find_input_format(format);
    if (input == nullptr) {
        why += std::string(why.empty() ? "" : "; ") + format + ": not in this FFmpeg";
        return nullptr;
    }
    auto interrupt = std::make_unique<Interrupt>();
    // This deadline covers opening only; a device still silent after 5 s makes check() end
    // avformat_open_input.
    interrupt->deadline = (Clock::now() + kOpenTimeout).time_since_epoch().count();
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        throw Error("Not enough memory to open the sound input.");
    }
    context->interrupt_callback = AVIOInterruptCB{&Interrupt::check, interrupt.get()};
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "sample_rate", kSampleRate, 0);
    av_dict_set_int(&options, "channels", kChannels, 0);
    const int opened = avformat_open_input(&context, "default", input, &options);
    av_dict_free(&options);
    if (opened < 0) {
        why += std::string(why.empty() ? "" : "; ") + format + ": " + FfmpegErrorText(opened);
        return nullptr;  // avformat_open_input freed the context
    }
    FormatContextPtr owned(context);
    // Only little-endian 16-bit PCM matches what the Callback's int16 samples expect.
    if (owned->nb_streams < 1 || owned->streams[0]->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE ||
        owned->streams[0]->codecpar->ch_layout.nb_channels < 1) {
        why +=
            std::string(why.empty() ? "" : "; ") + format + ": the device gives no 16-bit samples";
        return nullptr;
    }
    // The deadline is lifted once the device is open, so long reads are not cut off; after this
    // point only stop() ends them.
    interrupt->deadline = Clock::time_point::max().time_since_epoch().count();
    return std::make_unique<DeviceAudioSource>(std::move(interrupt), std::move(owned));
}

}  // namespace

std::unique_ptr<AudioSource> OpenAudioInput() {
    static std::once_flag registered;
    // Device formats must be registered once before av_find_input_format can find "pulse" or
    // "alsa".
    std::call_once(registered, [] { avdevice_register_all(); });
    std::string why;
    for (const char* format : {"pulse", "alsa"}) {
        if (auto source = OpenDevice(format, why)) {
            return source;
        }
    }
    // Example: "No audio input device is available: pulse: not in this FFmpeg; alsa: <error
    // text>."
    throw Error("No audio input device is available: " + why + ".");
}

}  // namespace rw::media
