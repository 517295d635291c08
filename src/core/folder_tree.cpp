/*
 * Deletes a folder tree depth first, unlinking files and links, recursing into real sub-folders
 * and removing each folder once emptied.
 */
#include "core/folder_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace rw {

void DeleteFolderTree(const std::filesystem::path& folder, const FolderTreeEvents& events,
                      const std::filesystem::path& deleteLast) {
    namespace fs = std::filesystem;
    // Deleting needs a writable folder; this is what clearing a read-only
    // attribute amounts to here.
    struct stat st {};
    // lstat does not follow a link, so a link to a folder is never chmod-ed; the owner's rwx bits
    // are added to the existing mode.
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        ::chmod(folder.c_str(), st.st_mode | S_IRWXU);
    }

    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    if (!deleteLast.empty()) {
        // Stable, so every other entry keeps its listed order and only the deleteLast entry moves
        // to the end.
        std::stable_partition(entries.begin(), entries.end(), [&](const fs::directory_entry& e) {
            return e.path().filename() != deleteLast;
        });
    }
    for (const auto& entry : entries) {
        std::error_code statError;
        // is_directory follows links, so the symlink check keeps a link to a folder out of the
        // recursion; it is unlinked below instead.
        if (entry.is_directory(statError) && !entry.is_symlink(statError)) {
            DeleteFolderTree(entry.path(), events);
            continue;
        }
        if (::unlink(entry.path().c_str()) != 0 && events.cannotDelete) {
            events.cannotDelete("Could NOT delete " + entry.path().string());
        }
    }
    if (events.beep) {
        events.beep();
    }
    ::rmdir(folder.c_str());
}

}  // namespace rw
