/*
 * Writes a file through a temporary beside it, named "." plus the file name, the process id and
 * ".part", and renames it over `path` only after `write` returns. On any throw the temporary is
 * removed and the exception passed on; an rw::Error's message first gets the temporary's path
 * swapped for the real one.
 */
#include "core/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"

namespace rw {

void WriteFileAtomically(const std::filesystem::path& path,
                         const std::function<void(const std::filesystem::path&)>& write) {
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += ".part";
    std::filesystem::path temporary = path;
    temporary.replace_filename(name);
    try {
        write(temporary);
    } catch (const Error& e) {
        // The user knows the file by its real name, not the temporary one.
        std::remove(temporary.c_str());
        std::string message = e.what();
        const std::string shown = temporary.string();
        // Only the first occurrence of the temporary's path in the message is replaced.
        if (const auto at = message.find(shown); at != std::string::npos) {
            message.replace(at, shown.size(), path.string());
        }
        throw Error(message);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved before std::remove, which may change errno.
        const int err = errno;
        std::remove(temporary.c_str());
        throw Error("Cannot write the file " + path.string() + ": " + std::strerror(err));
    }
}

}  // namespace rw
