#pragma once

#include <filesystem>
#include <string>

#include "core/base/error.h"
#include "core/codecs/image_readers.h"

namespace rw::test {

// The message of the rw::Error that reading `path` throws, or "" without one.
inline std::string ReadError(const std::filesystem::path& path) {
    try {
        ReadImageFile(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

}  // namespace rw::test
