#pragma once

#include <filesystem>

#include "core/base/bytes.h"

namespace rw {

// Writes bytes to `path` completely or not at all (temporary file + rename).
// Throws rw::Error naming the file and the reason on failure.
void WriteBytesToFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace rw
