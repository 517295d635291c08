#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/base/folder_tree.h"
#include "core/base/unique_fd.h"

namespace rw {

// The folder that holds the frame files of this run: documents + "/zek/", or
// "zek-2", "zek-3", ... up to "zek-100" when that one cannot be had.
//
// A folder is taken only when it is ours: new, empty, or holding nothing but
// our lock file and frame files left by a run that crashed ("<n>.zek",
// "g<n>.zek" and their ".<name>.<pid>.part" temporaries, all plain files).
// Anything else, a sub-folder or a symbolic link included, means it is the
// user's; it is left exactly as it is and the next name is tried. So is a
// folder whose lock another running instance holds. The lock is an flock on
// a file in the folder, so it ends with the process, also after a crash.
//
// Taking a folder deletes nothing: what a crashed run left is offered back
// (FramesLeftBehind) before RemoveLeftovers clears the rest.
class WorkFolder {
public:
    // Creates (when missing) and takes the folder. Throws rw::Error
    // "Cannot create temporary directory" when no folder can be had.
    static WorkFolder Create(const std::filesystem::path& documents);

    WorkFolder(WorkFolder&&) noexcept = default;
    WorkFolder& operator=(WorkFolder&&) noexcept = default;

    // Ends with a separator.
    const std::filesystem::path& path() const { return path_; }

    // The frames a run that crashed captured and left here ("<n>.zek"), as
    // the ids of the frame store, in the order they were captured. Meant for
    // the start, before this run writes a frame.
    std::vector<std::string> FramesLeftBehind() const;
    // Deletes what a crashed run left that cannot be taken back (GIF frame
    // files, temporaries) and, unless `keepFrames`, the frames of
    // FramesLeftBehind too. Files that will not go are left to the end.
    void RemoveLeftovers(bool keepFrames);

    // At close: deletes the files of ours (frame files, GIF frame files,
    // temporaries), then the lock file, lets the lock go and removes the
    // folder when nothing is left in it. Anything else is the user's and
    // stays: files saved here, sub-folders, links. Afterwards this holds
    // nothing; calling it again does nothing.
    void DeleteOwnFiles(const FolderTreeEvents& events);

private:
    WorkFolder(std::filesystem::path path, UniqueFd lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}

    std::filesystem::path path_;
    UniqueFd lock_;
};

// The question asked at start when FramesLeftBehind found `count` frames.
std::string RestoreFramesQuestion(std::size_t count);

}  // namespace rw
