#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace rw {

struct FolderTreeEvents {
    // Sounded once, after the files are gone.
    std::function<void()> beep;
    // A file that could not be deleted; the text is the message to show.
    std::function<void(const std::string& message)> cannotDelete;
};

// Deletes the plain files directly in `folder` whose names `chosen` picks, the
// one named `deleteLast` after the others. Everything else stays: other files,
// sub-folders, symbolic links (whatever their names). A file that cannot be
// deleted is reported ("Could NOT delete <path>") and the rest goes on. A
// read-only folder is made writable for the deletion and given its mode back
// afterwards.
void DeleteFilesIn(const std::filesystem::path& folder,
                   const std::function<bool(const std::string& name)>& chosen,
                   const FolderTreeEvents& events, const std::string& deleteLast = {});

}  // namespace rw
