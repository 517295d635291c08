#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/base/unique_fd.h"

namespace rw {

// Where a WavWriter's bytes go: anything that can write bytes at an offset.
class WavSink {
public:
    virtual ~WavSink() = default;
    // Writes all of `bytes` starting at byte `offset`. Throws rw::Error with
    // the user-visible reason when that fails.
    virtual void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// A file opened for random-access writing (created or emptied), closed on
// destruction. Errors name `shownPath`, which is the file's own path unless the
// caller writes it under a temporary name.
class WavFileSink : public WavSink {
public:
    explicit WavFileSink(const std::filesystem::path& path,
                         const std::filesystem::path& shownPath = {});
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    // Closes the file; throws rw::Error when a late write error shows up then.
    void close();

private:
    UniqueFd fd_;
    std::filesystem::path shownPath_;
};

// Wraps an audio stream, its packets unchanged, in a RIFF/WAVE file:
//
//   "RIFF" <data + format + 20> "WAVE" "fmt " <format size> <format block>
//   "data" <data size> <the audio bytes in arrival order>
//
// The header is format-block size + 28 bytes and is written at stop(), when the
// sizes are known; until then each buffer goes straight to its place after the
// room left for it. As RIFF asks, an odd-sized chunk is followed by a zero pad
// byte that its size does not count (readers step over chunks by even sizes),
// and no other chunk is written. The format block is the stream's own (a WAVEFORMATEX and any
// extra bytes), so PCM gives an ordinary WAV file and MP3 its frames in a
// RIFF/WAVE wrapper.
class WavWriter {
public:
    explicit WavWriter(WavSink& sink) : sink_(sink) {}

    // Starts (or starts again) a stream with `formatBlock`: the data restarts
    // right after the header. Throws rw::Error when the block is too large for
    // a RIFF header.
    void start(std::span<const std::uint8_t> formatBlock);
    // Writes `bytes` after the data so far and returns the offset it went to.
    // A write that fails is not counted, so the next buffer takes its place;
    // the sink's rw::Error is passed on. Throws rw::Error, writing nothing,
    // when the file would pass 4 GiB.
    std::uint64_t write(std::span<const std::uint8_t> bytes);
    // Writes the header at offset 0 with the sizes now known. A failed write
    // throws the sink's rw::Error: the file is then not a valid WAV file.
    void stop();

    std::uint32_t dataSize() const { return dataSize_; }
    std::uint32_t headerSize() const { return headerSize_; }

    // The header for `formatBlock` and `dataSize` data bytes.
    static std::vector<std::uint8_t> Header(std::span<const std::uint8_t> formatBlock,
                                            std::uint32_t dataSize);

private:
    WavSink& sink_;
    std::vector<std::uint8_t> format_;
    std::uint32_t headerSize_ = 0;
    std::uint32_t dataSize_ = 0;
};

}  // namespace rw
