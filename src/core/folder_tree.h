#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace rw {

struct FolderTreeEvents {
    // Sounded once per folder level, after its entries are gone.
    std::function<void()> beep;
    // A file that could not be deleted; the text is the message to show.
    std::function<void(const std::string& message)> cannotDelete;
};

// Deletes the folder with all files and sub-folders. A file that cannot be
// deleted is reported ("Could NOT delete <path>") and the rest goes on;
// symbolic links are removed, never followed. The entry of `folder` named
// `deleteLast`, if any, goes after every other entry, before the folder itself.
void DeleteFolderTree(const std::filesystem::path& folder, const FolderTreeEvents& events,
                      const std::filesystem::path& deleteLast = {});

}  // namespace rw
