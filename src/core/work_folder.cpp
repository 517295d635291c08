/*
 * Finds and locks a folder for this run under the documents folder. It tries "zek", then "zek-2"
 * up to "zek-100", creating each one, and takes the first that is a directory whose lock file it
 * can lock without waiting. The object keeps the lock's descriptor. Moving the object hands the
 * descriptor over, and destroying it closes the descriptor, which releases the lock.
 */
#include "core/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include "core/error.h"

namespace rw {
namespace {

constexpr int kMaxInstances = 100;
constexpr const char* kLockFileName = ".reelwright.lock";

// Returns the descriptor holding the folder's lock, or -1 when another process holds it.
int tryLock(const std::filesystem::path& folder) {
    // O_CREAT makes the lock file on first use, and O_CLOEXEC keeps child processes from
    // inheriting the descriptor and holding the lock.
    const int fd = ::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return -1;
    }
    // LOCK_NB makes a lock held by another process fail at once rather than block, so Create moves
    // on to the next name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

WorkFolder WorkFolder::Create(const std::filesystem::path& documents) {
    for (int n = 1; n <= kMaxInstances; ++n) {
        std::filesystem::path folder =
            documents / (n == 1 ? std::string("zek") : "zek-" + std::to_string(n));
        std::error_code ec;
        // The error code is ignored because the is_directory test below decides; a folder that
        // already exists counts as usable.
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder)) {
            continue;  // a file of that name is in the way; try the next name
        }
        const int fd = tryLock(folder);
        if (fd >= 0) {
            // Appending an empty path adds the trailing separator: ".../zek" becomes ".../zek/".
            return WorkFolder(folder / "", fd);
        }
    }
    throw Error("Cannot create temporary directory");
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : path_(std::move(other.path_)), lockFd_(std::exchange(other.lockFd_, -1)) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
    if (this != &other) {
        if (lockFd_ >= 0) {
            ::close(lockFd_);
        }
        path_ = std::move(other.path_);
        // The source is left at -1 so its destructor closes nothing.
        lockFd_ = std::exchange(other.lockFd_, -1);
    }
    return *this;
}

WorkFolder::~WorkFolder() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

}  // namespace rw
