#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/image/image.h"

namespace rw {

// Thumbnails of the frame list are drawn in a 200 x 120 cell with the caption
// inside it; the picture itself fits in this box.
inline constexpr int kThumbnailWidth = 192;
inline constexpr int kThumbnailHeight = 96;

// Told about every change of the list, before and after, so a view model can
// follow it row by row.
class FrameStoreObserver {
public:
    virtual ~FrameStoreObserver() = default;
    virtual void framesAboutToBeInserted(int first, int last) = 0;
    virtual void framesInserted() = 0;
    virtual void framesAboutToBeRemoved(int first, int last) = 0;
    virtual void framesRemoved() = 0;
    virtual void thumbnailChanged(int index) = 0;
};

// The captured frames. Each frame is a thumbnail and a caption kept here and
// its full picture kept only in its frame file, WorkFolder + id + ".zek".
// Ids only grow during a run and are never reused.
class FrameStore {
public:
    explicit FrameStore(std::filesystem::path workFolder);

    void setObserver(FrameStoreObserver* observer) { observer_ = observer; }
    const std::filesystem::path& workFolder() const { return workFolder_; }

    // Writes `image` as the frame file of id NextFrameId() and appends the
    // frame as the new last entry. The file is complete on disk before the
    // entry exists; when the write fails nothing is added and rw::Error is
    // thrown. Sets CurrentFrameIndex() to 0. Returns the new index.
    int AppendFrame(const Image& image, int dpi, const std::string& caption);

    // Takes back the frames a run that crashed left in the work folder, by
    // their ids in order (WorkFolder::FramesLeftBehind), appending each with
    // the caption "Restored <k>" (k = 1, 2, ... among those taken back), as
    // the caption was never stored in the file. A file that cannot be read
    // as a frame is deleted and left out. NextFrameId() then lies past every
    // id given, so no new frame overwrites one of them. Returns how many
    // frames were taken back; with any, CurrentFrameIndex() is 0.
    int RestoreFrames(const std::vector<std::string>& ids);

    int count() const { return static_cast<int>(frames_.size()); }
    bool isEmpty() const { return frames_.empty(); }
    // Every call taking a frame index throws rw::Error for one outside
    // [0, count()) and changes nothing then.
    const std::string& frameId(int index) const { return at(index).id; }
    const std::string& caption(int index) const { return at(index).caption; }
    const Image& thumbnail(int index) const { return at(index).thumbnail; }
    std::vector<std::string> FrameIds() const;
    std::vector<std::string> FrameCaptions() const;
    std::filesystem::path frameFile(int index) const;
    std::filesystem::path frameFileOfId(const std::string& id) const;

    int NextFrameId() const { return nextFrameId_; }
    int CurrentFrameIndex() const { return currentFrameIndex_; }
    void setCurrentFrameIndex(int index) { currentFrameIndex_ = index; }

    // Removes the frame and its file (a missing or undeletable file does not
    // stop the removal). With the editor showing and frames left, the editor
    // moves to frame 0; an empty store leaves it on none (-1).
    void RemoveFrame(int index, bool editorShowing);
    // Removes every frame and file; NextFrameId() is kept.
    void RemoveAll();
    // Empties the list like RemoveAll but deletes no file: for when the work
    // folder is gone already and its names may belong to another instance.
    void ForgetAll();

    // A user's click on thumbnail `index`: the editor follows it only while it shows.
    void SelectThumbnail(int index, bool editorShowing);

    // Replaces the thumbnail of a frame whose file was rewritten in place.
    void updateThumbnail(int index, const Image& picture);

    // The frame list's hint: "", "1 Image" or "<n> Images".
    static std::string HintText(int count);

private:
    struct Frame {
        std::string id;
        std::string caption;
        Image thumbnail;
    };

    // Throws rw::Error naming the index when there is no such frame.
    void checkIndex(int index) const;
    const Frame& at(int index) const;
    void deleteFrameFile(const std::string& id) const;
    void clearList();

    std::filesystem::path workFolder_;
    std::vector<Frame> frames_;
    int nextFrameId_ = 0;
    int currentFrameIndex_ = -1;
    FrameStoreObserver* observer_ = nullptr;
};

}  // namespace rw
