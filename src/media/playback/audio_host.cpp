#include "media/playback/audio_host.h"

#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <optional>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace rw::media {
namespace {

// The audio clock is read this often.
constexpr int kAudioTickMs = 10;
// A device that takes sound but plays none for this long has failed.
constexpr qint64 kAudioStallMs = 1000;

std::optional<AVSampleFormat> FfmpegSampleFormat(QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8:
            return AV_SAMPLE_FMT_U8;
        case QAudioFormat::Int16:
            return AV_SAMPLE_FMT_S16;
        case QAudioFormat::Int32:
            return AV_SAMPLE_FMT_S32;
        case QAudioFormat::Float:
            return AV_SAMPLE_FMT_FLT;
        default:
            return std::nullopt;
    }
}

}  // namespace

AudioHost::AudioHost(PcmRing& ring, PlaybackClock& clock) : ring_(ring), clock_(clock) {}

AudioHost::~AudioHost() {
    close();
}

template <typename Work>
void AudioHost::runOnThread(Work work) {
    if (context_) {
        QMetaObject::invokeMethod(context_.get(), work, Qt::BlockingQueuedConnection);
    }
}

bool AudioHost::open() {
    close();
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return false;
    }
    QAudioFormat format = device.preferredFormat();
    // Stereo when the device takes it: FFmpeg's and Qt's channel orders agree there.
    QAudioFormat stereo = format;
    stereo.setChannelCount(2);
    if (device.isFormatSupported(stereo)) {
        format = stereo;
    }
    const std::optional<AVSampleFormat> sampleFormat = FfmpegSampleFormat(format.sampleFormat());
    if (!format.isValid() || !sampleFormat) {
        return false;
    }
    device_ = device;
    format_ = format;
    pcm_ = PcmFormat{*sampleFormat, format.channelCount(), format.sampleRate()};
    context_ = std::make_unique<QObject>();
    context_->moveToThread(&thread_);
    thread_.setObjectName("audio output");
    thread_.start();
    return true;
}

void AudioHost::begin() {
    runOnThread([this] {
        failed_ = false;
        lastProcessed_ = 0;
        wroteSound_ = false;
        try {
            sink_ = std::make_unique<QAudioSink>(device_, format_);
            io_ = sink_->start();
            if (io_ == nullptr || sink_->error() == QAudio::OpenError ||
                sink_->error() == QAudio::FatalError) {
                fail();
                return;
            }
            feed_.resize(static_cast<std::size_t>(std::max<qsizetype>(sink_->bufferSize(), 4096)));
            tick_ = std::make_unique<QTimer>();
            QObject::connect(tick_.get(), &QTimer::timeout, tick_.get(), [this] {
                try {
                    tick();
                } catch (...) {
                    fail();
                }
            });
            tick_->start(kAudioTickMs);
            stall_.start();
        } catch (...) {
            fail();
        }
    });
}

void AudioHost::end() {
    runOnThread([this] {
        tick_.reset();
        if (sink_) {
            sink_->stop();
        }
        io_ = nullptr;
        sink_.reset();
    });
}

void AudioHost::close() {
    if (!context_) {
        return;
    }
    end();
    thread_.quit();
    thread_.wait();
    context_.reset();
}

void AudioHost::tick() {
    if (failed_ || !sink_) {
        return;
    }
    const QAudio::Error error = sink_->error();
    if (error == QAudio::OpenError || error == QAudio::IOError || error == QAudio::FatalError) {
        fail();
        return;
    }
    qsizetype room = std::min<qsizetype>(sink_->bytesFree(), std::ssize(feed_));
    room -= room % pcm_.bytesPerFrame();
    if (room > 0) {
        const std::size_t got = ring_.read(feed_.data(), static_cast<std::size_t>(room));
        if (got > 0) {
            io_->write(reinterpret_cast<const char*>(feed_.data()), static_cast<qint64>(got));
            wroteSound_ = true;
        }
    }
    const qint64 processed = sink_->processedUSecs();
    const std::int64_t played = av_rescale(processed, pcm_.rate, 1'000'000);
    FollowPlayedSound(ring_, clock_, played);
    if (processed != lastProcessed_) {
        lastProcessed_ = processed;
        stall_.restart();
        return;
    }
    const bool stalled = stall_.elapsed() > kAudioStallMs;
    if (ring_.endedAndEmpty()) {
        // The sound is over though the device may not count its last samples; the clock
        // goes on steadily from the sound's last time.
        if (sink_->state() == QAudio::IdleState || stalled) {
            clock_.fallBackToSteady();
        }
    } else if (wroteSound_ && stalled &&
               !ring_.playedAllRead(played + av_rescale(kAudioTickMs, pcm_.rate, 1000))) {
        // Sound given to the device does not play. A device that played all it was given
        // waits for more: the file's sound may have a gap or end before its pictures.
        fail();
    }
}

void AudioHost::fail() {
    failed_ = true;
    clock_.fallBackToSteady();
    ring_.discard();
    // Called from the timer's own signal: it is deleted by end().
    if (tick_) {
        tick_->stop();
    }
    if (sink_) {
        sink_->stop();
    }
}

}  // namespace rw::media
