#pragma once

#include <filesystem>
#include <utility>

#include "core/folder_tree.h"
#include "core/unique_fd.h"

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
class WorkFolder {
public:
    // Creates (when missing) and takes the folder. Throws rw::Error
    // "Cannot create temporary directory" when no folder can be had.
    static WorkFolder Create(const std::filesystem::path& documents);

    WorkFolder(WorkFolder&&) noexcept = default;
    WorkFolder& operator=(WorkFolder&&) noexcept = default;

    // Ends with a separator.
    const std::filesystem::path& path() const { return path_; }

    // Deletes the folder with everything in it like DeleteFolderTree, but
    // deletes the lock file after every other entry and only then lets the
    // lock go, so no other instance takes the folder while it is emptied.
    // Afterwards this holds nothing; calling it again does nothing.
    void DeleteTree(const FolderTreeEvents& events);

private:
    WorkFolder(std::filesystem::path path, UniqueFd lock)
        : path_(std::move(path)), lock_(std::move(lock)) {}

    std::filesystem::path path_;
    UniqueFd lock_;
};

}  // namespace rw
