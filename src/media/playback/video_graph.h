#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/image/image.h"
#include "media/base/video_info.h"

namespace rw::media {

// The values are those every caller relies on.
enum class GraphState : int { Stopped = 0, Paused = 1, Running = 2 };

// Event codes of the graph's queue.
inline constexpr long EC_COMPLETE = 1;
inline constexpr long EC_USERABORT = 2;
inline constexpr long EC_ERRORABORT = 3;

struct GraphEvent {
    long code = 0;
    std::int64_t param1 = 0;
    std::int64_t param2 = 0;
};

// Plays one video file: decodes it on a worker thread paced by the stream's
// time stamps (silently; audio is never decoded), seeks frame-accurately and
// hands out the current frame as a 24-bit picture.
//
// Positions count from the start of the first frame, whatever the container's
// start time. The frame "at" a position T is the one whose presentation span
// [start, start of the next frame) contains T.
//
// Every member is called on the thread that owns the object (the user
// interface thread); the notifications reach receivers there through queued
// connections.
class VideoGraph : public QObject {
    Q_OBJECT
public:
    explicit VideoGraph(QObject* parent = nullptr);
    ~VideoGraph() override;  // closes

    bool isOpen() const;
    // Opens the file and decodes its first frame; the graph is then paused at
    // position 0. Throws rw::Error naming the file and the reason when it cannot
    // be opened or holds no video that can be decoded; the graph stays closed.
    void open(const std::filesystem::path& file);
    // Stops the graph if needed and releases the file. Harmless when closed.
    void close();

    // Starts or resumes paced playback from the current frame.
    void run();
    // Stops playback at the frame last presented; returns once the worker has stopped.
    void pause();
    // Stops playback; the position stays where it was until the next seek.
    void stop();
    // Stopped when no file is open. Every transition completes before the call
    // that caused it returns, so the wait limit is never needed here; it is kept
    // for callers that state one.
    GraphState state(int waitMilliseconds = 100) const;

    // 0 when no file is open or the file does not tell.
    MediaTime duration() const;
    // The position of the frame on show: after seek(T), T itself (clamped to
    // [0, duration]); after a step or during playback, the start of the frame.
    MediaTime position() const;
    // The start of the frame on show, the time the frame itself carries: equal
    // to position() but after a seek, where it is that of the frame holding T.
    MediaTime frameStart() const;

    // Moves to T (absolute; negative counts as 0, beyond the end as the last
    // frame) and returns when the frame at T is decoded. Decodes forward from
    // the key frame before T; a target ahead of the current frame in the same
    // group of pictures decodes on without seeking, and frames of the current
    // group kept in memory are served without decoding. Playback that was
    // running goes on from T. Throws rw::Error when the file cannot be decoded there.
    void seek(MediaTime t);

    // Moves exactly one frame forward (+1) or back (-1). Returns false, changing
    // nothing, at either end.
    bool stepFrame(int direction);

    // Takes one event from the queue without waiting.
    std::optional<GraphEvent> nextEvent();

    // The frame at the current position as a 24-bit picture; empty when no file
    // is open. During playback the worker has converted it already.
    Image grabFrame() const;

    // What the open file holds; default values when no file is open.
    VideoInfo info() const;

signals:
    // A new frame was presented during playback. One notification waits at a
    // time: frames presented before it is delivered are announced by it, and
    // grabFrame() then gives the newest.
    void newFrame();
    // An event was queued; take it with nextEvent(). EC_COMPLETE is queued when
    // playback reaches the end of the file.
    void graphEvent();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rw::media
