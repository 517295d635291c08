#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace rw::media {

// Sound coming in live, as interleaved signed 16-bit samples.
class AudioSource {
public:
    // `frames` samples of every channel, interleaved, captured at
    // `timestampUs` microseconds on the source's own clock. Called on a
    // thread of the source's; the buffer is valid during the call only.
    using Callback = std::function<void(const std::int16_t* samples, std::size_t frames,
                                        std::int64_t timestampUs)>;

    virtual ~AudioSource() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Starts delivering buffers. Throws rw::Error when the device fails.
    virtual void start(Callback callback) = 0;
    // Stops; no callback runs after it returns. Safe to call twice.
    virtual void stop() = 0;
};

// The system's default sound input through libavdevice: PulseAudio, or ALSA's
// "default" device when PulseAudio is not there. Throws rw::Error("No audio
// input device is available: ...") when neither opens.
std::unique_ptr<AudioSource> OpenAudioInput();

}  // namespace rw::media
