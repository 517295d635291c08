#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/error.h"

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
//
// What is at `path` must be a plain file or nothing: a device, a pipe, a
// socket or a folder there is refused (TemporaryFileError) before anything is
// written, never renamed over and never written into.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(const std::filesystem::path& temporary)>& write);

// Writes a new file, never replacing one: `write` fills a temporary beside
// nameAt(1), which then takes the first of nameAt(1), nameAt(2), ... that no
// file, folder or link (even a dangling one) has, each name taken
// exclusively (renameat2 RENAME_NOREPLACE, or a hard link), so a file another
// program makes under one of those names at the same moment is never
// replaced: this file then takes the next. All names are in one folder.
// Returns the name taken. Errors (rw::Error) name nameAt(1), or the name that
// could not be taken; the temporary is then removed.
std::filesystem::path WriteNewFile(
    const std::function<std::filesystem::path(int n)>& nameAt,
    const std::function<void(const std::filesystem::path& temporary)>& write);

// The temporary of a PendingFile could not be made, or the path cannot take a
// new file: the message is "Cannot write the file PATH: REASON"; reason() is
// REASON alone, for writers that word the first half their own way.
class TemporaryFileError : public Error {
public:
    TemporaryFileError(const std::filesystem::path& path, std::string reason);
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The name every temporary of ours has: ".reelwright-" and 8 random letters
// and digits, then ".part". Short whatever the target's name, so a name of
// the longest length a folder allows can still be written.
bool IsTemporaryFileName(std::string_view name);

// The same all-or-nothing write for a writer that fills its file over many
// calls (a movie written frame by frame): the PendingFile creates an empty
// temporary beside the file, under a name no other file has (created
// exclusively, so two runs writing into one folder never share one, even with
// the same process id), the writer opens and fills it, and commit() puts it in
// place as WriteFileAtomically does. Until then `path` is untouched; a
// PendingFile destroyed uncommitted removes its own temporary and nothing else.
class PendingFile {
public:
    // Resolves links, notes the file being replaced and creates the empty
    // temporary. Throws TemporaryFileError naming `path` for a broken chain
    // of links, for something other than a plain file at the path and when
    // the temporary cannot be created (a missing or read-only folder).
    explicit PendingFile(const std::filesystem::path& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Renames the finished, closed temporary to the path. Throws rw::Error
    // naming the path when that fails; the temporary is then removed.
    void commit();
    // commit(), but a file at the path is first renamed to its .bak name
    // (MoveAsideToBak) and the new file then takes the path's own name; when
    // the .bak name is taken the old file is replaced as by commit(). When the
    // new file cannot take the name, the old one is moved back.
    void commitKeepingOldAsBak();
    // Removes the temporary, if it is there. Nothing happens after commit().
    void discard() noexcept;
    // `message` with the temporary's name replaced by the path's: the user
    // knows the file by its real name.
    std::string shownMessage(std::string message) const;

private:
    friend void CommitTogether(std::span<PendingFile* const> files);

    std::filesystem::path path_;
    std::filesystem::path target_;
    std::optional<struct stat> replaced_;
    std::filesystem::path temporary_;
    bool done_ = false;
};

// Commits finished pending files together: either each takes its path, or
// none does and every old file is back where it was. Each file but the last
// swaps places with its temporary (renameat2 RENAME_EXCHANGE, atomic), so its
// old file is kept under the temporary's name until the last has taken its
// name; a file that cannot be replaced (made immutable, another user's file
// in a sticky folder) then fails its own rename and the ones before it swap
// back. Throws rw::Error naming the file that failed; every temporary is then
// removed.
void CommitTogether(std::span<PendingFile* const> files);

}  // namespace rw
