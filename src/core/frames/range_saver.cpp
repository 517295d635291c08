/*
 * Saves a range of frames on two worker threads. submit() gives each frame a sequence number and
 * pushes it onto a bounded queue. Each worker in run() pops a job and encodes it without the lock,
 * then save() waits until nextToWrite reaches that job's number, so files are written in
 * submission order. After each write it checks the free disk space. One mutex and one condition
 * variable protect all shared state. A failure, a full disk or stop() clears the queue, finish()
 * waits until no job is queued or in hand, and the destructor sets closing and joins the workers.
 */
#include "core/frames/range_saver.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/write_bytes.h"
#include "core/codecs/format_parameters.h"
#include "core/codecs/output_writer.h"

namespace rw {
namespace {

// Encoding costs from a millisecond (BMP) to some twenty (a YCCK JPEG) per
// 1080p frame, more than decoding one; two encoders keep pace with the decoder.
constexpr int kEncoders = 2;

}  // namespace

struct RangeSaver::Impl {
    struct Job {
        // The submission sequence number; save() waits until nextToWrite equals it.
        std::uint64_t order = 0;
        Image image;
        std::int64_t position = 0;
    };

    // The format comes from the extension alone, so it is read from the name for position 0. A
    // queueDepth of 0 becomes 1, so submit() can queue at least one frame.
    Impl(RangeSaveTarget target, int dpi, FreeSpaceSource freeSpace, std::size_t queueDepth,
         std::optional<SaveParams> params)
        : target(std::move(target)),
          format(OutputFormatOfPath(RangeFileName(this->target, 0))),
          dpi(dpi),
          freeSpace(freeSpace ? std::move(freeSpace) : FreeSpaceSource(FreeBytes)),
          queueDepth(std::max<std::size_t>(1, queueDepth)) {
        // With no format, params keeps its default and is never used, because writing() is then
        // always false.
        if (format) {
            this->params = params ? std::move(*params) : WriterDefaults(*format);
        }
    }

    void run();
    void save(Job job);
    void throwIfFailed() const {
        if (error) {
            std::rethrow_exception(error);
        }
    }
    // Whether frames are still written; false for an extension naming no
    // format, after a failure, once the disk is short and after stop().
    bool writing() const { return format && !error && !full && !stopped; }

    const RangeSaveTarget target;
    const std::optional<OutputFormat> format;
    SaveParams params;
    const int dpi;
    const FreeSpaceSource freeSpace;
    const std::size_t queueDepth;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::uint64_t submitted = 0;
    // Frames are encoded side by side but written in turn, so the disk check
    // after each file sees them in the order given.
    std::uint64_t nextToWrite = 0;
    std::size_t inHand = 0;  // frames taken from the queue and not yet written
    bool closing = false;
    bool full = false;
    bool stopped = false;
    std::size_t written = 0;
    std::exception_ptr error;
    std::vector<std::thread> workers;
};

void RangeSaver::Impl::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            // Returns only once the queue is empty, so after closing is set the queued jobs are
            // still drained before the thread ends.
            changed.wait(lock, [&] { return closing || !queue.empty(); });
            if (queue.empty()) {
                return;
            }
            job = std::move(queue.front());
            queue.pop_front();
            // Counted under the same lock as the pop, so finish() never sees an empty queue with
            // inHand 0 while a job is still pending.
            ++inHand;
        }
        // Wakes a submit() waiting for room in the queue.
        changed.notify_all();
        save(std::move(job));
        // Wakes a worker waiting for its turn and a finish() waiting for the last write.
        changed.notify_all();
    }
}

void RangeSaver::Impl::save(Job job) {
    bool wanted = false;
    {
        const std::lock_guard lock(mutex);
        // Checked before encoding so that frames after a stop or failure are not encoded. Such a
        // job still passes through its turn below.
        wanted = writing();
    }
    std::exception_ptr failure;
    Bytes bytes;
    if (wanted) {
        try {
            bytes = EncodeOutputImage(job.image, *format, dpi, params);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Frees the image before the wait for this job's turn, which may be long.
    job.image = Image();

    std::unique_lock lock(mutex);
    // For example, with jobs 0 and 1 on the two workers, if job 1 finishes encoding first it waits
    // here until job 0 raises nextToWrite to 1.
    changed.wait(lock, [&] { return nextToWrite == job.order; });
    if (writing()) {
        bool tooFull = false;
        if (!failure) {
            // The others wait for their turn meanwhile, so the lock need not be held.
            lock.unlock();
            try {
                WriteBytesToFile(RangeFileName(target, job.position), bytes);
                // The check comes after the write, so the file just written is kept even when the
                // disk was already short.
                tooFull = DiskTooFull(freeSpace, target.folder);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
        }
        if (failure) {
            error = failure;
        } else {
            ++written;
            full = tooFull;
        }
        if (!writing()) {
            // Queued jobs are dropped. Jobs already in hand still take their turn and skip the
            // write.
            queue.clear();
        }
    }
    // Advanced for skipped and failed jobs too; otherwise every later job would wait here forever.
    ++nextToWrite;
    --inHand;
}

RangeSaver::RangeSaver(RangeSaveTarget target, int dpi, FreeSpaceSource freeSpace,
                       std::size_t queueDepth, std::optional<SaveParams> params)
    : impl_(std::make_unique<Impl>(std::move(target), dpi, std::move(freeSpace), queueDepth,
                                   std::move(params))) {
    for (int i = 0; i < kEncoders; ++i) {
        impl_->workers.emplace_back([this] { impl_->run(); });
    }
}

// Queued jobs are still processed before the joins return, and any stored error is not rethrown.
RangeSaver::~RangeSaver() {
    {
        const std::lock_guard lock(impl_->mutex);
        impl_->closing = true;
    }
    impl_->changed.notify_all();
    for (std::thread& worker : impl_->workers) {
        worker.join();
    }
}

void RangeSaver::submit(Image image, std::int64_t position) {
    Impl& d = *impl_;
    {
        std::unique_lock lock(d.mutex);
        // Also wakes once writing has ended, so a full queue cannot block the caller forever.
        d.changed.wait(lock, [&] { return !d.writing() || d.queue.size() < d.queueDepth; });
        // Checked before the writing() test, so a stored failure is thrown on every call, while a
        // full disk, stop() or an unknown format just drop the frame.
        d.throwIfFailed();
        if (!d.writing()) {
            return;
        }
        d.queue.push_back({d.submitted++, std::move(image), position});
    }
    d.changed.notify_all();
}

void RangeSaver::finish() {
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    // Waits for the jobs in hand too, so the last file is written or skipped before this returns.
    d.changed.wait(lock, [&] { return d.queue.empty() && d.inHand == 0; });
    d.throwIfFailed();
}

void RangeSaver::stop() {
    Impl& d = *impl_;
    {
        const std::lock_guard lock(d.mutex);
        // A job whose write is already under way completes it; jobs still waiting for their turn
        // see writing() false and skip the write.
        d.stopped = true;
        d.queue.clear();
    }
    d.changed.notify_all();
}

bool RangeSaver::diskFull() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->full;
}

std::size_t RangeSaver::written() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->written;
}

}  // namespace rw
