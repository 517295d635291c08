#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace rw {

// The extension of a path with its dot, in lower case: "Movie.AVI" gives ".avi".
inline std::string LowerCaseExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace rw
