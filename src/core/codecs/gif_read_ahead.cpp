/*
 * Runs GifImageReader::next on a worker thread into a ring of kBuffers buffers, while next() hands
 * them out in file order; the counters decoded_, handed_ and released_, guarded by mutex_, say
 * which buffer the worker may fill.
 */
#include "core/codecs/gif_read_ahead.h"

namespace rw::readers {

GifReadAhead::GifReadAhead(GifImageReader& reader) : reader_(reader) {
    thread_ = std::thread([this] { run(); });
}

GifReadAhead::~GifReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void GifReadAhead::run() {
    for (;;) {
        DecodedGifImage* buffer = nullptr;
        {
            std::unique_lock lock(mutex_);
            // Image 3 reuses buffers_[0], so it waits until image 0 is released.
            changed_.wait(lock, [&] { return stop_ || decoded_ - released_ < kBuffers; });
            if (stop_) {
                return;
            }
            buffer = &buffers_[decoded_ % kBuffers];
        }
        bool decoded = false;
        std::exception_ptr failure;
        try {
            // Outside the lock, so next() can hand out earlier images meanwhile.
            decoded = reader_.next(*buffer, stop_);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            if (decoded) {
                ++decoded_;
            } else {
                finished_ = true;
                failure_ = failure;
            }
        }
        changed_.notify_all();
        if (!decoded) {
            return;
        }
    }
}

const DecodedGifImage* GifReadAhead::next() {
    std::unique_lock lock(mutex_);
    // Releases the image the previous call handed out.
    if (released_ < handed_) {
        ++released_;
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return finished_ || handed_ < decoded_; });
    if (handed_ < decoded_) {
        return &buffers_[handed_++ % kBuffers];
    }
    // Reached only after every decoded image was handed out.
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return nullptr;
}

}  // namespace rw::readers
