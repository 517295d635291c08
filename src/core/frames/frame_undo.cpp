/*
 * Keeps copies of frame files from before an edit so the edit can be reverted. begin() drops the
 * previous step's copies and records a description. keep() copies one frame's file into a private
 * temporary folder, which makeFolder() creates on first use; each copy is named by the frame's id.
 * undo() finds each kept id's current index, writes the copy back over that frame's file,
 * refreshes its thumbnail and deletes the copy. The destructor deletes the folder along with any
 * copies still in it.
 */
#include "core/frames/frame_undo.h"

#include <cstdlib>
#include <system_error>
#include <unordered_map>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/codecs/frame_file.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

void RemoveQuietly(const fs::path& path) {
    // A failed delete is ignored because the destructor later removes the whole folder with
    // remove_all.
    std::error_code ignored;  // an undeletable copy goes with its folder
    fs::remove(path, ignored);
}

// Maps each frame id to its current index, so kept copies are matched to frames by id even if
// indices have shifted since keep(). With emplace, a repeated id keeps its first index.
std::unordered_map<std::string, int> IndexOfIds(const FrameStore& store) {
    std::unordered_map<std::string, int> indices;
    for (int i = 0; i < store.count(); ++i) {
        indices.emplace(store.frameId(i), i);
    }
    return indices;
}

}  // namespace

FrameUndo::~FrameUndo() {
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

// folder_ is set only after mkdtemp succeeds, so a failed attempt is tried again on the next call.
// mkdtemp replaces the trailing X's in the buffer with a unique suffix and creates the folder.
const fs::path& FrameUndo::makeFolder() {
    if (folder_.empty()) {
        std::error_code ec;
        std::string name = (fs::temp_directory_path(ec) / "reelwright-undo-XXXXXX").string();
        // If the temp directory cannot be found, the || stops before mkdtemp is called.
        if (ec || mkdtemp(name.data()) == nullptr) {
            throw Error("Cannot create the folder that keeps the frames for undo.");
        }
        folder_ = name;
    }
    return folder_;
}

void FrameUndo::begin(std::string description) {
    clear();
    description_ = std::move(description);
}

void FrameUndo::keep(const FrameStore& store, int index) {
    const std::string& id = store.frameId(index);
    const fs::path copy = makeFolder() / (id + ".bmp");
    std::error_code ec;
    // Because of overwrite_existing, a second keep() of the same id replaces the file of the
    // earlier copy.
    fs::copy_file(store.frameFile(index), copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // A partial copy is removed and kept_ is left unchanged, so undo() never restores a
        // half-written file.
        RemoveQuietly(copy);
        throw Error("Cannot keep a copy of the frame for undo: " + ec.message());
    }
    kept_.push_back({id, copy});
}

std::vector<int> FrameUndo::undo(FrameStore& store) {
    std::vector<int> restored;
    const auto indices = IndexOfIds(store);
    // A copy goes only once it is back, so after a failed write the rest can be tried again.
    for (auto it = kept_.begin(); it != kept_.end();) {
        // A kept id that is no longer in the store is skipped, but its copy is still deleted
        // below.
        if (const auto found = indices.find(it->id); found != indices.end()) {
            const int index = found->second;
            const fs::path& copy = it->copy;
            // If this throws, the current entry and all later ones stay in kept_ and description_
            // stays set, so canUndo() remains true for another attempt.
            WriteFileAtomically(store.frameFile(index), [&](const fs::path& temporary) {
                std::error_code ec;
                fs::copy_file(copy, temporary, fs::copy_options::overwrite_existing, ec);
                if (ec) {
                    throw Error("Cannot restore the frame: " + ec.message());
                }
            });
            // The thumbnail is decoded from the file as written back, not from the kept copy.
            store.updateThumbnail(index, ReadFrameFile(store.frameFile(index)).image);
            restored.push_back(index);
        }
        RemoveQuietly(it->copy);
        it = kept_.erase(it);
    }
    description_.clear();
    return restored;
}

void FrameUndo::forgetRemovedFrames(const FrameStore& store) {
    if (kept_.empty()) {
        return;
    }
    const auto indices = IndexOfIds(store);
    std::erase_if(kept_, [&](const Kept& kept) {
        if (indices.contains(kept.id)) {
            return false;
        }
        RemoveQuietly(kept.copy);
        return true;
    });
    // Once nothing is kept, the description is cleared so it agrees with canUndo() being false.
    if (kept_.empty()) {
        description_.clear();
    }
}

void FrameUndo::clear() {
    for (const Kept& kept : kept_) {
        RemoveQuietly(kept.copy);
    }
    kept_.clear();
    description_.clear();
}

}  // namespace rw
