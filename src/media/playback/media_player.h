#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/image/image.h"
#include "media/base/video_info.h"

namespace rw::media {

// Plays a video file with its sound, for the window that shows WMV, ASF, VOB
// and MOV files. One thread reads the file, one decodes the video (with the
// codec's own frame threads) and one decodes the audio, which is resampled to
// the format of the default audio output and played there through Qt
// Multimedia. Without an output device, or when the device fails, the audio is
// still decoded but dropped, and the pictures are paced by a steady clock.
// With sound they follow the time stamps of the sound the device plays, gaps
// in the stamps included; when the sound ends before the pictures, they go on
// by the steady clock from there.
//
// Every picture decoded during playback is handed, as a 24-bit picture, to
// the frame sink on the video decoding thread when its time comes. A picture
// decoded so late that the next one is due too is left out. The sink must not
// wait for the thread that owns the player; what it throws stops playback
// and is reported by failed().
//
// Times count from the start of the first video frame. Every member is called
// on the thread that owns the player.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class AudioOutput {
        DefaultDevice,  // the system's default output, when there is one
        None,           // decode the sound but never play it
    };
    using FrameSink = std::function<void(const Image& picture, MediaTime start)>;

    explicit MediaPlayer(AudioOutput audio = AudioOutput::DefaultDevice, QObject* parent = nullptr);
    ~MediaPlayer() override;  // closes

    // Replaces the sink; takes effect for the next frame.
    void setFrameSink(FrameSink sink);
    // Whether pictures decoded too late are left out (the default). Off, every
    // picture is presented however late it comes, for uses that need each one.
    void setDropLatePictures(bool drop);

    // Opens the file and decodes its first picture, which play() presents
    // first. Throws rw::Error "Cannot open the video <file>: <reason>"; the
    // player then stays closed.
    void open(const std::filesystem::path& file);
    // Starts playback from the current position. Nothing happens when no file
    // is open or playback runs. Playback that reaches the end stays "playing"
    // (nothing more comes) until the next seek or close.
    void play();
    // Stops playback at the picture last presented, which goes to the sink
    // again; play() goes on after it. Nothing happens when not playing.
    void pause();
    // Stops the threads, waiting for them, and releases the file. Harmless when closed.
    void close();

    bool isOpen() const;
    bool isPlaying() const;
    // Whether the sound goes to a device now: false for a file without sound,
    // without a device, or after the device failed.
    bool audible() const;
    bool hasAudio() const;
    int width() const;
    int height() const;

    // 0 when no file is open or the file does not tell.
    MediaTime duration() const;
    // After seek(t), t; during playback, the start of the picture last presented.
    MediaTime position() const;

    // Goes to the key frame before t and decodes forward to the picture whose
    // span holds t (t is clamped to [0, duration]). During playback, playback
    // goes on from there; otherwise that picture goes to the sink now, on the
    // calling thread. Throws rw::Error when nothing can be decoded there.
    void seek(MediaTime t);

    // What playback did so far, for tests.
    struct Statistics {
        std::int64_t framesPresented = 0;
        // Decoded too late to be shown: the picture after them was due too.
        std::int64_t framesDropped = 0;
        std::int64_t audioSamples = 0;  // per channel, after resampling
        int audioSampleRate = 0;        // of the resampled sound
    };
    Statistics statistics() const;

signals:
    // The last picture of the file was presented.
    void finished();
    // Playback stopped on an error (the frame sink or a decoding thread threw);
    // the message is for the user. The player is open and no longer playing.
    void failed(const QString& message);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rw::media
