#pragma once

// Bytes in memory read by FFmpeg as if they were a file. Private to the media
// sources.

#include <cstdint>
#include <span>

#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// The reading end a format context takes instead of opening a file: set
// `context()` as its pb before avformat_open_input. The bytes must outlive
// it, and it must outlive the format context.
class MemoryInput {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes);
    ~MemoryInput();
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

    AVIOContext* context() const { return io_; }

private:
    static int read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    std::span<const std::uint8_t> bytes_;
    std::int64_t position_ = 0;
    AVIOContext* io_ = nullptr;
};

}  // namespace rw::media
