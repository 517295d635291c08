#pragma once

namespace rw::media {

// FFmpeg writes its own messages (warnings about damaged data, notes on odd
// streams) to the process's standard error. While a LibraryMessages lives they
// are shown or dropped as it says; when it ends, the level it found comes back.
// The level is the process's: one at a time, on the thread that starts a job.
class LibraryMessages {
public:
    explicit LibraryMessages(bool shown);
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

private:
    int previousLevel_;
};

}  // namespace rw::media
