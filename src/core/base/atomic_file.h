#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rw {

// Runs `write` on a temporary file beside `path` and renames it to `path` only
// when it succeeded, so `path` is either the old file or the complete new one.
// Whatever `write` throws is passed on after the temporary file is removed.
//
// A symbolic link at `path` stays: the file it leads to (through any chain of
// links) is the one replaced, from a temporary beside that file. A plain file
// replaced keeps its permission bits, and its owner and group where the
// process may set them; its replacement's bytes are synced to the disk before
// the rename and the folder after it, so even a power loss leaves the old file
// or the new one, never an empty one. A new file is not synced. Errors
// (rw::Error) name `path`.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(const std::filesystem::path& temporary)>& write);

// The same all-or-nothing write for a writer that fills its file over many
// calls (a movie written frame by frame): the temporary's name is chosen when
// the PendingFile is made, the writer creates and fills that file, and
// commit() puts it in place as WriteFileAtomically does. Until then `path` is
// untouched; a PendingFile destroyed uncommitted removes the temporary.
class PendingFile {
public:
    // Resolves links and notes the file being replaced; creates nothing.
    // Throws rw::Error naming `path` for a broken chain of links.
    explicit PendingFile(const std::filesystem::path& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Renames the finished, closed temporary to the path. Throws rw::Error
    // naming the path when that fails; the temporary is then removed.
    void commit();
    // Removes the temporary, if it is there. Nothing happens after commit().
    void discard() noexcept;
    // `message` with the temporary's name replaced by the path's: the user
    // knows the file by its real name.
    std::string shownMessage(std::string message) const;

private:
    std::filesystem::path path_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<struct stat> replaced_;
    bool done_ = false;
};

}  // namespace rw
