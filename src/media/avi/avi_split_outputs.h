#pragma once

// The two files AviSplitter writes, each under a temporary name until
// AviSplitter commits them together. Private to the media sources.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/codecs/wav_writer.h"
#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// A stream copied packet by packet into an AVI file of its own through
// libavformat's AVI muxer: the same codec parameters, FourCC where the muxer
// knows it for that codec, time base and frame rate. A gap in the decoding
// times becomes empty chunks, as the source's dropped frames were.
class VideoCopyOutput {
public:
    // Creates the file under its temporary name and writes the AVI header.
    // Throws rw::Error naming `path` when either fails.
    VideoCopyOutput(const std::filesystem::path& path, const AVStream& source);

    // Writes the packet, its times in the source stream's time base; it is
    // changed (times, stream index) but its data is not copied. Throws
    // rw::Error naming the file when the write fails.
    void write(AVPacket& packet);
    // Ends the stream at `end` (in the source's time base) with empty chunks
    // when the packets written end before it: the source's dropped frames at
    // its end, which have no packets. A gap longer than the packets written
    // is taken for a wrong length in the source's header and left out.
    void padTo(std::int64_t end);
    // Writes the index and closes the file. Throws rw::Error as write() does.
    void finish();
    // The finished file, for AviSplitter to commit with the audio file.
    PendingFile& file() { return file_; }
    void discard() noexcept;
    const std::filesystem::path& path() const { return file_.path(); }

private:
    [[noreturn]] void fail(int error) const;

    PendingFile file_;
    OutputContextPtr output_;
    AVStream* stream_ = nullptr;
    AVRational sourceTimeBase_;
    std::int64_t written_ = 0;
    std::int64_t nextDts_ = AV_NOPTS_VALUE;
};

// A stream's packets, unchanged and in order, in a RIFF/WAVE file whose
// format chunk is the source's own format block. Packets are gathered into
// large writes: an audio packet is often a few hundred bytes.
class AudioWavOutput {
public:
    // Creates the file under its temporary name. Throws rw::Error naming
    // `path` when it cannot, or when the format block does not fit a header.
    AudioWavOutput(const std::filesystem::path& path, std::span<const std::uint8_t> formatBlock);

    // Throws rw::Error naming the file when a write fails.
    void write(std::span<const std::uint8_t> bytes);
    // Writes what is gathered and the header, and closes the file.
    void finish();
    PendingFile& file() { return file_; }
    void discard() noexcept;
    const std::filesystem::path& path() const { return file_.path(); }

private:
    void flush();

    PendingFile file_;
    WavFileSink sink_;
    WavWriter writer_;
    std::vector<std::uint8_t> gathered_;
};

}  // namespace rw::media
