#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw::media {

// Writes an AVI movie of 24-bit frames through libavformat's AVI muxer and
// FFmpeg's MS Video 1 encoder ("msvc"): rate r frames per second, time base 1/r,
// every frame a key frame of the first frame's size.
//
// The movie is written under a temporary name beside `path` and renamed to
// `path` by close(), so `path` never holds a half-written movie; an existing
// file at `path` is replaced only then. Destroying an open writer, or abort(),
// removes the temporary file and leaves `path` as it was.
//
// MS Video 1 needs sides that are multiples of 4: a frame whose width or height
// is not is padded on the right and bottom to the next multiple of 4 with the
// padding colour given to create().
class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Starts a movie. Throws rw::Error("unable to create AVI file PATH", with
    // the system's reason where there is one) when the file, the stream or the
    // encoder cannot be made (rate outside 1..1000, a codec code other than
    // "msvc", an unwritable folder, ...).
    void create(const std::filesystem::path& path, int framesPerSecond,
                std::string_view codec = "msvc", Rgb padding = {0, 0, 0});
    // Encodes `frame` as the next frame. The first frame sets the movie's size;
    // a later frame of another size throws rw::Error and is left out. Throws
    // rw::Error with a user-visible text on a write error (disk full, ...);
    // the movie is then dropped as by abort(). Frames are encoded on threads
    // of the writer's own, a few behind the calls.
    void append(const Image& frame);
    // The same for a frame the caller is done with: it is not copied.
    void append(Image&& frame);
    // What close() does with a file at the movie's path.
    enum class OldFile {
        Replace,
        // Renamed to its .bak name first (MoveAsideToBak), unless that name
        // is taken; then replaced.
        MoveToBak,
    };
    // Flushes the encoder, writes the index and renames the movie to its path.
    // Throws rw::Error when that fails; the temporary file is then removed and
    // the old file is where it was.
    void close(OldFile old = OldFile::Replace);
    // Drops the movie being written: the temporary file is removed.
    void abort() noexcept;

    bool isOpen() const;
    // The frames appended to the movie being written, or to the one last
    // closed; 0 after abort().
    int framesWritten() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    int framesWritten_ = 0;
};

}  // namespace rw::media
