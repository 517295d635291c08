#pragma once

// Opening the video of a file and going back to its start: what VideoDecoder
// and MediaPlayer share. Private to the media sources.

#include <cstdint>
#include <functional>
#include <string>

#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// A file opened for reading its best video stream, with a decoder for it that
// decodes on one thread per core. Other streams are read too until the caller
// discards them.
struct OpenedVideo {
    FormatContextPtr format;
    CodecContextPtr codec;
    AVStream* stream = nullptr;
    int streamIndex = -1;
};

// Throws rw::Error "Cannot open the video <file>: <reason>"; the reason reads
// on after the colon, so its first letter is made small.
[[noreturn]] void FailOpenVideo(const std::string& fileName, std::string reason);

// Opens the file, reads what its streams hold and opens a decoder for its best
// video stream. With `input` the bytes come from it (MemoryInput) and
// `fileName` only names them in messages. Throws as FailOpenVideo when the file cannot be read,
// holds no video (a cover picture does not count) or its video codec is unknown or missing from
// FFmpeg.
OpenedVideo OpenVideo(const std::string& fileName, AVIOContext* input = nullptr);

// Moves the demuxer back to the start of the file, where the stream's first
// picture is stamped `startTs`, and calls `land`, which decodes from there and
// tells whether the first picture it got is the file's first. MPEG program and
// transport streams seek by decoding times and only to where a guess lands, so
// for them (formats that allow time stamp jumps, Ogg aside) going by bytes
// comes first and by time second; for the others the other way round. The
// next way is tried while `land` says no. Returns whether a landing was at the
// start; when not, what the last call of `land` decoded stands (and `land` was
// not called at all when no way could move the demuxer).
bool RewindToStart(AVFormatContext& format, int streamIndex, std::int64_t startTs,
                   const std::function<bool()>& land);

}  // namespace rw::media
