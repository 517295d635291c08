/*
 * Keeps the list of captured frames, each an id, caption and thumbnail, while each full picture
 * lives only in its file in the work folder. Every change to the list is wrapped in paired
 * observer calls around the vector change, so a view can track rows. nextFrameId_ only grows, and
 * currentFrameIndex_ follows additions, removals and thumbnail clicks, with -1 meaning no frame.
 */
#include "core/frames/frame_store.h"

#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"
#include "core/codecs/frame_file.h"
#include "core/ops/thumbnail.h"

namespace rw {

FrameStore::FrameStore(std::filesystem::path workFolder) : workFolder_(std::move(workFolder)) {}

int FrameStore::AppendFrame(const Image& image, int dpi, const std::string& caption) {
    std::string id = std::to_string(nextFrameId_);
    Frame frame{id, caption, MakeThumbnail(image, kThumbnailWidth, kThumbnailHeight)};
    // The file is written before any list change, so a failed write leaves the store and the
    // observer untouched.
    WriteFileAtomically(frameFileOfId(id), [&](const std::filesystem::path& temporary) {
        WriteFrameFile(temporary, image, dpi);
    });

    const int index = count();
    if (observer_) {
        observer_->framesAboutToBeInserted(index, index);
    }
    frames_.push_back(std::move(frame));
    if (observer_) {
        observer_->framesInserted();
    }
    // Incremented only after success, so a failed write leaves the same id for the next try.
    ++nextFrameId_;
    currentFrameIndex_ = 0;
    return index;
}

int FrameStore::RestoreFrames(const std::vector<std::string>& ids) {
    std::vector<Frame> restored;
    for (const std::string& id : ids) {
        // Numeric ids push nextFrameId_ past themselves; the INT_MAX guard keeps + 1 from
        // overflowing, and other ids leave it alone. Example: ids 3, 7, x starting from 0 give 4,
        // then 8.
        if (const std::optional<int> number = ParseWholeNumber(id);
            number && *number >= nextFrameId_ && *number < std::numeric_limits<int>::max()) {
            nextFrameId_ = *number + 1;
        }
        try {
            const Image picture = ReadFrameFile(frameFileOfId(id)).image;
            // The number comes from restored.size(), so captions have no gaps: with ids 3, 5, 7
            // and 5 unreadable, they are Restored 1 and Restored 2.
            restored.push_back({id, "Restored " + std::to_string(restored.size() + 1),
                                MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight)});
        } catch (const std::exception&) {
            deleteFrameFile(id);  // cut short by the crash: nothing to take back
        }
    }
    if (restored.empty()) {
        return 0;
    }
    const int first = count();
    if (observer_) {
        // All restored frames are announced as one range, first to first + n - 1.
        observer_->framesAboutToBeInserted(first, first + static_cast<int>(restored.size()) - 1);
    }
    frames_.insert(frames_.end(), std::make_move_iterator(restored.begin()),
                   std::make_move_iterator(restored.end()));
    if (observer_) {
        observer_->framesInserted();
    }
    currentFrameIndex_ = 0;
    return static_cast<int>(restored.size());
}

std::vector<std::string> FrameStore::FrameIds() const {
    std::vector<std::string> ids;
    ids.reserve(frames_.size());
    for (const auto& f : frames_) {
        ids.push_back(f.id);
    }
    return ids;
}

std::vector<std::string> FrameStore::FrameCaptions() const {
    std::vector<std::string> captions;
    captions.reserve(frames_.size());
    for (const auto& f : frames_) {
        captions.push_back(f.caption);
    }
    return captions;
}

std::filesystem::path FrameStore::frameFile(int index) const {
    return frameFileOfId(frameId(index));
}

std::filesystem::path FrameStore::frameFileOfId(const std::string& id) const {
    return workFolder_ / (id + ".zek");
}

void FrameStore::checkIndex(int index) const {
    if (index < 0 || index >= count()) {
        // Example: index 5 with one frame gives "There is no frame 5 in the list of 1 frame."
        throw Error("There is no frame " + std::to_string(index) + " in the list of " +
                    std::to_string(count()) + (count() == 1 ? " frame." : " frames."));
    }
}

const FrameStore::Frame& FrameStore::at(int index) const {
    checkIndex(index);
    return frames_[static_cast<std::size_t>(index)];
}

void FrameStore::deleteFrameFile(const std::string& id) const {
    std::error_code ignored;  // an undeletable file stays until the work folder goes
    std::filesystem::remove(frameFileOfId(id), ignored);
}

void FrameStore::RemoveFrame(int index, bool editorShowing) {
    checkIndex(index);
    // The file goes before the list entry, and a failed delete is ignored, so the frame is removed
    // either way.
    deleteFrameFile(frames_[static_cast<std::size_t>(index)].id);
    if (observer_) {
        observer_->framesAboutToBeRemoved(index, index);
    }
    frames_.erase(frames_.begin() + index);
    if (observer_) {
        observer_->framesRemoved();
    }
    if (frames_.empty()) {
        currentFrameIndex_ = -1;
    } else if (editorShowing) {
        currentFrameIndex_ = 0;
    }
}

void FrameStore::RemoveAll() {
    for (const auto& f : frames_) {
        deleteFrameFile(f.id);
    }
    clearList();
}

void FrameStore::ForgetAll() {
    clearList();
}

void FrameStore::clearList() {
    // An empty list sends no notifications, but the index is still reset.
    if (!frames_.empty()) {
        if (observer_) {
            observer_->framesAboutToBeRemoved(0, count() - 1);
        }
        frames_.clear();
        if (observer_) {
            observer_->framesRemoved();
        }
    }
    currentFrameIndex_ = -1;
}

void FrameStore::SelectThumbnail(int index, bool editorShowing) {
    if (editorShowing && !frames_.empty()) {
        currentFrameIndex_ = index;
    }
}

void FrameStore::updateThumbnail(int index, const Image& picture) {
    checkIndex(index);
    frames_[static_cast<std::size_t>(index)].thumbnail =
        MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight);
    if (observer_) {
        observer_->thumbnailChanged(index);
    }
}

std::string FrameStore::HintText(int count) {
    if (count <= 0) {
        // Zero or a negative count gives an empty hint.
        return {};
    }
    return count == 1 ? "1 Image" : std::to_string(count) + " Images";
}

}  // namespace rw
