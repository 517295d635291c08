#pragma once

#include <filesystem>
#include <functional>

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

}  // namespace rw
