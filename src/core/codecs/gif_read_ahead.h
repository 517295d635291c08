#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "core/codecs/gif_images.h"

namespace rw::readers {

// Decodes the images of a GIF on a thread of its own while the caller draws
// and uses the ones before: at most kBuffers images are held, the one the
// caller has, the one being decoded and one waiting. Used by the animation
// reader only.
class GifReadAhead {
public:
    static constexpr std::size_t kBuffers = 3;

    // Starts decoding the images `reader` has left; `reader` must outlive this.
    explicit GifReadAhead(GifImageReader& reader);
    // Stops the decoding thread, at the latest after the image it is decoding,
    // and waits for it.
    ~GifReadAhead();
    GifReadAhead(const GifReadAhead&) = delete;
    GifReadAhead& operator=(const GifReadAhead&) = delete;

    // The next image in file order, valid until the next call; nullptr after
    // the last. Rethrows what decoding an image threw once the images before
    // it have been handed out.
    const DecodedGifImage* next();

private:
    void run();

    GifImageReader& reader_;
    std::array<DecodedGifImage, kBuffers> buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The buffers are used in turn: image n goes to buffers_[n % kBuffers].
    std::uint64_t decoded_ = 0;   // images decoded
    std::uint64_t handed_ = 0;    // images handed to the caller
    std::uint64_t released_ = 0;  // images the caller is done with
    bool finished_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last, so it starts after the members it uses exist
};

}  // namespace rw::readers
