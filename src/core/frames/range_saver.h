#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/codecs/save_params.h"
#include "core/frames/range_series.h"
#include "core/image/image.h"

namespace rw {

// Writes the frames of a saved range on threads of its own while the caller
// decodes the next ones; two frames are encoded at once and the files are
// written one at a time in the order given. Each goes to RangeFileName(target,
// position), in the format the target's extension names (OutputFormatOfPath)
// with `params`, by default that format's (WriterDefaults(format)). An
// extension that names no format writes nothing and is no error.
//
// After each file it asks `freeSpace` about the target's folder; when too
// little is left (DiskTooFull) it keeps that file, writes nothing more and
// reports diskFull(), so exactly one file is written when the disk is already
// short. An empty `freeSpace` asks the file system (FreeBytes).
class RangeSaver {
public:
    RangeSaver(RangeSaveTarget target, int dpi, FreeSpaceSource freeSpace,
               std::size_t queueDepth = 4, std::optional<SaveParams> params = std::nullopt);
    ~RangeSaver();  // finishes what was queued, errors dropped
    RangeSaver(const RangeSaver&) = delete;
    RangeSaver& operator=(const RangeSaver&) = delete;

    // Queues a frame, waiting while `queueDepth` frames wait already. Throws
    // the rw::Error of a write that failed before, and again on every later
    // call (the frames after the failure are dropped).
    void submit(Image image, std::int64_t position);
    // Waits until every queued frame is written; throws as submit does.
    void finish();
    // Ends the series where it is: the file being written is completed, the
    // frames queued or being encoded are dropped, and so is every frame
    // submitted later. Any thread may call it; finish() then returns once
    // that one file is done.
    void stop();

    // Whether writing stopped because the disk is short; once set, submit
    // drops frames and the caller should end the series.
    bool diskFull() const;
    // Files written so far.
    std::size_t written() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rw
