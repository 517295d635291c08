#pragma once

#include <filesystem>

namespace rw {

// Renames `from` to `to` only where no file has the name `to` (renameat2 with
// RENAME_NOREPLACE, or a hard link and the old name's removal on file systems
// without it). False with errno set when it did not: EEXIST for a name taken.
bool RenameWithoutReplacing(const std::filesystem::path& from,
                            const std::filesystem::path& to) noexcept;

// `path` with its extension (the part after the last dot of the file name)
// replaced by ".bak", or ".bak" appended when the name has none:
// "movie.avi" -> "movie.bak", "movie" -> "movie.bak".
std::filesystem::path BakPathFor(const std::filesystem::path& path);

// When a file exists at `path`, renames it to BakPathFor(path), never replacing
// a file that already has the .bak name (renameat2 with RENAME_NOREPLACE, or a
// hard link then unlink where that is not supported). A rename that fails (the
// .bak name is taken, a read-only folder, ...) is not reported, and an existing
// .bak file keeps its content. Returns whether it moved.
bool MoveAsideToBak(const std::filesystem::path& path) noexcept;

}  // namespace rw
