#pragma once

#include <filesystem>
#include <functional>

#include "core/base/bytes.h"

namespace rw {

// Writes bytes to `path` completely or not at all (temporary file + rename).
// Throws rw::Error naming the file and the reason on failure.
void WriteBytesToFile(const std::filesystem::path& path, const Bytes& bytes);

// Writes bytes to a new file under the first of nameAt(1), nameAt(2), ...
// that no file has, taken exclusively (see WriteNewFile), and returns it.
std::filesystem::path WriteBytesToNewFile(const std::function<std::filesystem::path(int n)>& nameAt,
                                          const Bytes& bytes);

}  // namespace rw
