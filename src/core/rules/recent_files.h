#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace rw {

// The "Recent videos" list: paths, newest first, each once.
inline constexpr std::size_t kRecentFilesLimit = 8;

// `path` put at the front of `list` (taken from where it was if it was there),
// the oldest entries dropped beyond `limit`.
std::vector<std::string> AddRecentFile(std::vector<std::string> list, const std::string& path,
                                       std::size_t limit = kRecentFilesLimit);

// `list` without empty entries, later repeats of an entry and the files
// `exists` denies, at most `limit` long; the order is kept.
std::vector<std::string> TidyRecentFiles(std::vector<std::string> list,
                                         const std::function<bool(const std::string&)>& exists,
                                         std::size_t limit = kRecentFilesLimit);

}  // namespace rw
