#pragma once

#include <filesystem>
#include <functional>

namespace rw {

// Runs `write` on a temporary file beside `path` and renames it to `path` only
// when it succeeded, so `path` is either the old file or the complete new one.
// Whatever `write` throws is passed on after the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(const std::filesystem::path& temporary)>& write);

}  // namespace rw
