#pragma once

// The media player's sound output: the default audio device fed from a thread
// of its own; private to the media layer.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/base/video_info.h"
#include "media/playback/pcm_ring.h"
#include "media/playback/playback_clock.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

class QAudioSink;
class QIODevice;
class QTimer;

namespace rw::media {

// Format of the sound when it goes nowhere.
inline constexpr int kSilentRate = 48000;

// The format the sound is resampled to.
struct PcmFormat {
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
    int channels = 2;
    int rate = kSilentRate;
    int bytesPerFrame() const { return av_get_bytes_per_sample(sampleFormat) * channels; }
};

// The default audio output, driven from a thread of its own with an event
// loop, so a busy user interface never starves it. Each playback run gets a
// fresh sink in push mode: a timer moves sound from the ring to the sink and
// sets the clock to the time stamp of the sound the device plays.
class AudioHost {
public:
    AudioHost(PcmRing& ring, PlaybackClock& clock);
    ~AudioHost();

    // Starts the thread when there is a default output whose format the sound
    // can be resampled to; false otherwise.
    bool open();
    bool isOpen() const { return context_ != nullptr; }
    const PcmFormat& pcmFormat() const { return pcm_; }
    bool failed() const { return failed_; }

    // Starts a sink for the sound the ring holds from its last reset on.
    void begin();
    void end();
    void close();

private:
    template <typename Work>
    void runOnThread(Work work);

    void tick();
    // Playback goes on silently.
    void fail();

    PcmRing& ring_;
    PlaybackClock& clock_;
    QThread thread_;
    std::unique_ptr<QObject> context_;
    QAudioDevice device_;
    QAudioFormat format_;
    PcmFormat pcm_;
    std::atomic<bool> failed_{false};

    // Used on the audio output thread only.
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    std::unique_ptr<QTimer> tick_;
    std::vector<std::uint8_t> feed_;
    qint64 lastProcessed_ = 0;
    bool wroteSound_ = false;
    QElapsedTimer stall_;
};

}  // namespace rw::media
