#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rw::media {

// What a split ended with, reported once per run() from the worker thread.
struct SplitEnd {
    enum class Kind {
        Completed,  // both outputs are in place under their names
        Aborted,    // abort() was called: nothing is left under the output names
        Failed,     // an error stopped it: nothing is left under the output names
    };
    Kind kind = Kind::Completed;
    // Failed: the reason, for the user. Completed: empty, or a warning: when
    // the source's index did not match its data and the streams were read
    // from the data itself, and when the source was damaged or cut short and
    // only what could be read was split (the text says so and up to which
    // time).
    std::string message;
};

// Takes an AVI file apart without re-encoding: its first video stream is copied
// packet by packet into a new AVI file (same codec and FourCC), its first audio
// stream's packets, unchanged, into a RIFF/WAVE file whose format chunk is the
// source's own 'strf' block (WavWriter). Further streams are ignored.
//
// The outputs are written under temporary names beside the chosen ones and put
// in place only when the whole split has worked; abort() and errors remove
// them. The work runs on a thread of the splitter's own; duration and position
// are in 100 ns units.
class AviSplitter {
public:
    // Opens `source` and finds its streams (quick: reads the headers only).
    // Throws rw::Error naming the file when it cannot be read or is not an AVI
    // file.
    explicit AviSplitter(const std::filesystem::path& source);
    // Aborts a split still running and waits for its thread (so onEnd must
    // not destroy the splitter).
    ~AviSplitter();
    AviSplitter(const AviSplitter&) = delete;
    AviSplitter& operator=(const AviSplitter&) = delete;

    bool hasVideo() const;
    bool hasAudio() const;
    // The source's duration (its longest stream), 0 when unknown.
    std::int64_t duration() const;

    // Starts the split on the worker thread. An empty path leaves that stream
    // out; with neither, it ends at once as Completed with nothing written.
    // `onEnd` is called once, from the worker thread, after the outputs are in
    // place or removed and closed; running() is already false then, so a
    // handler posted from it may start the next run. Throws rw::Error when a
    // split is already running (or run() is called from onEnd), the source
    // lacks a stream asked for, an output is the source or both are one file,
    // or an output cannot be created (a missing or read-only folder, a folder
    // of that name), writing nothing.
    void run(const std::filesystem::path& videoOut, const std::filesystem::path& audioOut,
             std::function<void(const SplitEnd&)> onEnd);
    // Holds the worker between packets; resume() lets it go on. Nothing when
    // not running.
    void pause();
    void resume();
    // Stops the split and removes what it wrote; returns once the worker has
    // ended (its onEnd has run with Kind::Aborted, or Completed when the split
    // was already putting its files in place). Nothing when not running, or
    // when called from onEnd.
    void abort();

    bool running() const;  // from run() until just before onEnd is called
    bool paused() const;   // between pause() and resume() while running
    // The time of the latest packet written so far, from its stream's start
    // (it never goes back, though audio and video packets interleave); 0
    // before the first.
    std::int64_t position() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rw::media
