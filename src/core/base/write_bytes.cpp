/*
 * Writes a byte buffer to a file through the helpers WriteFileAtomically and WriteNewFile. Each
 * helper hands a temporary path to WriteAll, which creates or truncates that file and fills it.
 * Any failure becomes an rw::Error carrying the path and the system's reason.
 */
#include "core/base/write_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/unique_fd.h"

namespace rw {
namespace {

[[noreturn]] void FailWrite(const std::filesystem::path& path, int err) {
    throw Error("Cannot write the file " + path.string() + ": " + std::strerror(err));
}

void WriteAll(const std::filesystem::path& path, const Bytes& bytes) {
    // Mode 0644 is narrowed by the process umask, and O_TRUNC empties a temporary that already
    // exists.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file) {
        FailWrite(path, errno);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so each pass resumes at `done`; an EINTR retries
        // without counting anything.
        const ssize_t written = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWrite(path, errno);
        }
        if (written == 0) {  // no progress and no reason given: a full disc is the likely one
            FailWrite(path, ENOSPC);
        }
        done += static_cast<std::size_t>(written);
    }
    // A failed close means the bytes may not have reached the file, so it throws like a failed
    // write, with errno from close.
    if (!file.close()) {
        FailWrite(path, errno);
    }
}

}  // namespace

void WriteBytesToFile(const std::filesystem::path& path, const Bytes& bytes) {
    // Errors name the temporary file; WriteFileAtomically puts `path` in its place.
    WriteFileAtomically(
        path, [&](const std::filesystem::path& temporary) { WriteAll(temporary, bytes); });
}

std::filesystem::path WriteBytesToNewFile(const std::function<std::filesystem::path(int n)>& nameAt,
                                          const Bytes& bytes) {
    return WriteNewFile(
        nameAt, [&](const std::filesystem::path& temporary) { WriteAll(temporary, bytes); });
}

}  // namespace rw
