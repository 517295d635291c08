#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/frames/frame_store.h"

namespace rw {

// The frame files as they were before the last editor apply, so it can be
// undone. Copies are kept in a private folder of their own (made on first
// use, deleted with this object), never in the work folder, whose contents
// must stay recognisable as ours. Only the last apply is kept.
class FrameUndo {
public:
    FrameUndo() = default;
    ~FrameUndo();
    FrameUndo(const FrameUndo&) = delete;
    FrameUndo& operator=(const FrameUndo&) = delete;

    // Starts a new step described by `description` ("Brightness", ...),
    // dropping the copies of the one before.
    void begin(std::string description);
    // Copies the file of frame `index` before it is rewritten. Throws
    // rw::Error when the copy cannot be made; the frame is not touched then.
    void keep(const FrameStore& store, int index);

    bool canUndo() const { return !kept_.empty(); }
    const std::string& description() const { return description_; }
    int frameCount() const { return static_cast<int>(kept_.size()); }
    // The private folder holding the copies; empty until the first keep().
    const std::filesystem::path& copiesFolder() const { return folder_; }

    // Writes every kept copy back over its frame (each file whole or not at
    // all) and gives the frame its thumbnail again. Frames removed since are
    // left out. Returns the indices restored; afterwards nothing is kept.
    std::vector<int> undo(FrameStore& store);
    // Drops the copies of frames no longer in the store.
    void forgetRemovedFrames(const FrameStore& store);
    // Drops every copy.
    void clear();

private:
    struct Kept {
        std::string id;
        std::filesystem::path copy;
    };
    const std::filesystem::path& makeFolder();

    std::filesystem::path folder_;
    std::string description_;
    std::vector<Kept> kept_;
};

}  // namespace rw
