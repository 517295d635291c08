/*
 * Deletes chosen plain files directly in a folder. It lists them all first and moves the
 * `deleteLast` one to the end. When the owner lacks any of read, write or search on the folder, it
 * grants them for the deletion. Then it unlinks each file, reporting failures through `events`,
 * gives the folder its old mode back and beeps once.
 */
#include "core/base/folder_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace rw {

void DeleteFilesIn(const std::filesystem::path& folder,
                   const std::function<bool(const std::string& name)>& chosen,
                   const FolderTreeEvents& events, const std::string& deleteLast) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // An error while listing ends the loop quietly; the files found up to then are still deleted.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        // symlink_status does not follow links, so a link to a plain file is never chosen.
        if (it->symlink_status(statError).type() == fs::file_type::regular &&
            chosen(it->path().filename().string())) {
            files.push_back(it->path());
        }
    }
    // Keeps the others' order: [a, last, b] becomes [a, b, last].
    std::stable_partition(files.begin(), files.end(),
                          [&](const fs::path& file) { return file.filename() != deleteLast; });

    // Deleting needs a writable folder; this is what clearing a read-only
    // attribute amounts to here.
    struct stat st {};
    // True only when chmod succeeded, so the mode is restored only when this code changed it.
    const bool madeWritable = !files.empty() && ::lstat(folder.c_str(), &st) == 0 &&
                              S_ISDIR(st.st_mode) && (st.st_mode & S_IRWXU) != S_IRWXU &&
                              ::chmod(folder.c_str(), st.st_mode | S_IRWXU) == 0;
    for (const fs::path& file : files) {
        if (::unlink(file.c_str()) != 0 && events.cannotDelete) {
            events.cannotDelete("Could NOT delete " + file.string());
        }
    }
    // Restores the permission bits saved in `st` before the change.
    if (madeWritable) {
        ::chmod(folder.c_str(), st.st_mode & 07777);
    }
    if (events.beep) {
        events.beep();
    }
}

}  // namespace rw
