#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "core/base/error.h"
#include "core/base/unique_fd.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// As many links in a row as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

[[noreturn]] void FailWrite(const fs::path& path, int err) {
    throw Error("Cannot write the file " + path.string() + ": " + std::strerror(err));
}

// The file a write to `path` lands in: `path` itself or, for a symbolic link,
// the file at the end of its chain of links, whether that exists yet or not.
fs::path FinalTarget(const fs::path& path) {
    fs::path current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)) || ec) {
            return current;
        }
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            FailWrite(path, ec.value());
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    FailWrite(path, ELOOP);
}

// Gives the finished temporary the owner and permissions of the plain file it
// replaces and puts its bytes on the disk before it takes that file's name.
void SettleTemporary(const fs::path& temporary, const struct stat& replaced,
                     const fs::path& shownPath) {
    const UniqueFd file(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file) {
        FailWrite(shownPath, errno);
    }
    // Only root may give a file away; anybody else keeps the file as their
    // own, as any editor saving it would. The owner goes first: a change of
    // owner clears the set-id bits.
    if (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(file.get(), replaced.st_uid, replaced.st_gid);
    }
    if (::fchmod(file.get(), replaced.st_mode & 07777) != 0 || ::fsync(file.get()) != 0) {
        FailWrite(shownPath, errno);
    }
}

// Puts the new name in `folder` on the disk. File systems that cannot sync a
// folder say so with EINVAL; a folder that cannot be opened for reading
// (write and search rights only) is left to the file system.
void SyncFolder(const fs::path& folder, const fs::path& shownPath) {
    const UniqueFd dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir && ::fsync(dir.get()) != 0 && errno != EINVAL && errno != EROFS) {
        FailWrite(shownPath, errno);
    }
}

}  // namespace

PendingFile::PendingFile(const fs::path& path) : path_(path), target_(FinalTarget(path)) {
    // A link stays a link: the file it leads to is replaced, from a temporary
    // beside that file so that the rename stays on one file system.
    if (struct stat st{}; ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        replaced_ = st;
    }
    std::string name = ".";
    name += target_.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += ".part";
    temporary_ = target_;
    temporary_.replace_filename(name);
}

PendingFile::~PendingFile() {
    discard();
}

void PendingFile::commit() {
    if (done_) {
        return;
    }
    // Only a file replaced is synced: there the rename must not reach the disk
    // before the new bytes do, or a power loss leaves neither the old file nor
    // the new one. A sync takes some 15 ms on an ordinary disk, as long as
    // encoding a frame, so new files (a range of hundreds, every capture) are
    // left to the file system like any other program's output.
    try {
        if (replaced_) {
            SettleTemporary(temporary_, *replaced_, path_);
        }
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            FailWrite(path_, errno);
        }
    } catch (...) {
        discard();
        throw;
    }
    done_ = true;
    if (replaced_) {
        SyncFolder(target_.parent_path(), path_);
    }
}

void PendingFile::discard() noexcept {
    if (!done_) {
        std::remove(temporary_.c_str());
        done_ = true;
    }
}

std::string PendingFile::shownMessage(std::string message) const {
    const std::string shown = temporary_.string();
    if (const auto at = message.find(shown); at != std::string::npos) {
        message.replace(at, shown.size(), path_.string());
    }
    return message;
}

void WriteFileAtomically(const fs::path& path, const std::function<void(const fs::path&)>& write) {
    PendingFile file(path);
    try {
        write(file.temporary());
    } catch (const Error& e) {
        file.discard();
        throw Error(file.shownMessage(e.what()));
    }
    file.commit();
}

}  // namespace rw
