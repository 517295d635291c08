/*
 * Serves a span of bytes to FFmpeg through an AVIOContext whose read and seek callbacks get the
 * MemoryInput back through the opaque pointer. Both callbacks share one position: read advances it
 * and seek sets it. The destructor frees whatever buffer the context holds at the end, then the
 * context itself.
 */
#include "media/base/memory_input.h"

#include <algorithm>
#include <cstring>

#include "core/base/error.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace rw::media {
namespace {

// Size of the buffer FFmpeg fills through read; it is av_malloc'd because the AVIO context takes
// it over.
constexpr int kBufferSize = 32 * 1024;

}  // namespace

MemoryInput::MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer != nullptr) {
        // A write flag of 0 and no write callback make the context read-only; `this` becomes the
        // opaque that both callbacks cast back.
        io_ = avio_alloc_context(buffer, kBufferSize, 0, this, &MemoryInput::read, nullptr,
                                 &MemoryInput::seek);
    }
    // Either allocation failing lands here; when only the context failed, the buffer is freed so
    // nothing leaks.
    if (io_ == nullptr) {
        av_free(buffer);
        throw Error("Not enough memory to read a video");
    }
}

MemoryInput::~MemoryInput() {
    // Frees the buffer the context points to now, which FFmpeg may have swapped for the one
    // allocated in the constructor.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
}

int MemoryInput::read(void* opaque, std::uint8_t* buffer, int size) {
    auto& self = *static_cast<MemoryInput*>(opaque);
    const auto total = static_cast<std::int64_t>(self.bytes_.size());
    // Example: 100 bytes at position 90 with size 32768 gives 10; at position 100 it gives 0,
    // which is reported as end of file.
    const std::int64_t count = std::min<std::int64_t>(size, total - self.position_);
    if (count <= 0) {
        return AVERROR_EOF;
    }
    std::memcpy(buffer, self.bytes_.data() + self.position_, static_cast<std::size_t>(count));
    self.position_ += count;
    return static_cast<int>(count);
}

std::int64_t MemoryInput::seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<MemoryInput*>(opaque);
    const auto total = static_cast<std::int64_t>(self.bytes_.size());
    std::int64_t target = 0;
    // AVSEEK_FORCE is masked off, so a forced seek is handled like a plain one; AVSEEK_SIZE only
    // asks for the total and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return total;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = self.position_ + offset;
            break;
        case SEEK_END:
            target = total + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // A target equal to the size is accepted, and the next read then returns EOF. Example:
    // SEEK_END with -10 on 100 bytes moves to 90.
    if (target < 0 || target > total) {
        return AVERROR(EINVAL);
    }
    self.position_ = target;
    return target;
}

}  // namespace rw::media
