#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/base/bak_file.h"
#include "core/base/unique_fd.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// As many links in a row as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

constexpr std::string_view kTemporaryPrefix = ".reelwright-";
constexpr std::string_view kTemporarySuffix = ".part";
constexpr std::size_t kRandomLetters = 8;
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names tried before giving up: with 62^8 names, a second one taken already
// means something other than chance is at work.
constexpr int kNameTries = 100;

[[noreturn]] void FailWrite(const fs::path& path, int err) {
    throw Error("Cannot write the file " + path.string() + ": " + std::strerror(err));
}

[[noreturn]] void FailCreate(const fs::path& path, int err) {
    throw TemporaryFileError(path, std::strerror(err));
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
            FailCreate(path, ec.value());
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    FailCreate(path, ELOOP);
}

// What is at `target` now, when anything is: nothing and plain files are what
// a write may replace. A device, pipe or socket is refused rather than
// replaced by a plain file (or written into: a movie writer seeks back, which
// a pipe cannot do, and a device of the system's is no place for a picture).
std::optional<struct stat> ReplaceableFile(const fs::path& target, const fs::path& shownPath) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        FailCreate(shownPath, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        throw TemporaryFileError(shownPath, "it is not a regular file");
    }
    return st;
}

std::string RandomLetters() {
    std::array<unsigned char, kRandomLetters> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(bytes.size())) {
        // No entropy yet this early after boot: the clock and a counter still
        // differ between tries, and the exclusive create settles any clash.
        static std::atomic<unsigned> counter{0};
        auto seed = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
        for (unsigned char& byte : bytes) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string letters;
    for (const unsigned char byte : bytes) {
        letters += kLetters[byte % kLetters.size()];
    }
    return letters;
}

// Creates an empty file of a name no other file has in `target`'s folder and
// returns its path; the permissions are a new file's (0666 less the umask).
fs::path CreateTemporaryBeside(const fs::path& target, const fs::path& shownPath) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::string name(kTemporaryPrefix);
        name += RandomLetters();
        name += kTemporarySuffix;
        fs::path temporary = target;
        temporary.replace_filename(name);
        const UniqueFd file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file) {
            return temporary;
        }
        if (errno != EEXIST) {
            FailCreate(shownPath, errno);
        }
    }
    FailCreate(shownPath, EEXIST);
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

// `message` with the temporary's name replaced by the path's: the user
// knows the file by its real name.
std::string WithShownName(std::string message, const fs::path& temporary, const fs::path& path) {
    const std::string shown = temporary.string();
    if (const auto at = message.find(shown); at != std::string::npos) {
        message.replace(at, shown.size(), path.string());
    }
    return message;
}

// A file of a group put in its place, and where its old file is kept until
// the whole group is in place (empty: there was none).
struct Placed {
    fs::path target;
    fs::path old;
};

// Puts `temporary` at `target`, keeping the file that was there under
// another name of the folder. Throws rw::Error naming `shownPath` when the
// file cannot take the name; `target` is then as it was.
Placed PlaceKeepingOld(const fs::path& temporary, const fs::path& target,
                       const fs::path& shownPath) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return {target, {}};
    }
    if (errno == EEXIST &&
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        return {target, temporary};  // the old file now has the temporary's name
    }
    if (errno != EINVAL) {
        FailWrite(shownPath, errno);
    }
    // No swapping on this file system: the old file moves aside to a name of
    // our own, then the new one takes its place.
    fs::path aside;
    if (struct stat st{}; ::lstat(target.c_str(), &st) == 0) {
        aside = CreateTemporaryBeside(target, shownPath);
        if (std::rename(target.c_str(), aside.c_str()) != 0) {
            const int err = errno;
            ::unlink(aside.c_str());
            FailWrite(shownPath, err);
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int err = errno;
        if (!aside.empty()) {
            std::rename(aside.c_str(), target.c_str());
        }
        FailWrite(shownPath, err);
    }
    return {target, aside};
}

// Takes a placed file back out: the old file returns, or the new one goes
// where there was none. False when the old file could not be moved back.
bool TakeBack(const Placed& placed) noexcept {
    if (placed.old.empty()) {
        ::unlink(placed.target.c_str());
        return true;
    }
    return std::rename(placed.old.c_str(), placed.target.c_str()) == 0;
}

}  // namespace

TemporaryFileError::TemporaryFileError(const fs::path& path, std::string reason)
    : Error("Cannot write the file " + path.string() + ": " + reason), reason_(std::move(reason)) {}

bool IsTemporaryFileName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kRandomLetters + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    return name.find_first_not_of(kLetters) == std::string_view::npos;
}

PendingFile::PendingFile(const fs::path& path)
    : path_(path),
      target_(FinalTarget(path)),
      replaced_(ReplaceableFile(target_, path)),
      // A link stays a link: the file it leads to is replaced, from a
      // temporary beside that file so that the rename stays on one file system.
      temporary_(CreateTemporaryBeside(target_, path)) {}

PendingFile::~PendingFile() {
    discard();
}

void PendingFile::commit() {
    PendingFile* const self = this;
    CommitTogether({&self, 1});
}

void PendingFile::commitKeepingOldAsBak() {
    if (done_) {
        return;
    }
    if (!MoveAsideToBak(path_)) {
        commit();  // no old file, or its .bak name is taken: replaced
        return;
    }
    // The path is free now; a file made there meanwhile is not replaced.
    if (!RenameWithoutReplacing(temporary_, path_)) {
        const int err = errno;
        RenameWithoutReplacing(BakPathFor(path_), path_);
        discard();
        FailWrite(path_, err);
    }
    done_ = true;
}

void PendingFile::discard() noexcept {
    if (!done_) {
        ::unlink(temporary_.c_str());
        done_ = true;
    }
}

std::string PendingFile::shownMessage(std::string message) const {
    return WithShownName(std::move(message), temporary_, path_);
}

void CommitTogether(std::span<PendingFile* const> files) {
    std::vector<PendingFile*> pending;
    for (PendingFile* file : files) {
        if (!file->done_) {
            pending.push_back(file);
        }
    }
    // Only a file replaced is synced: there the rename must not reach the disk
    // before the new bytes do, or a power loss leaves neither the old file nor
    // the new one. A sync takes some 15 ms on an ordinary disk, as long as
    // encoding a frame, so new files (a range of hundreds, every capture) are
    // left to the file system like any other program's output.
    std::vector<Placed> placed;
    try {
        for (PendingFile* file : pending) {
            // What is at the path may have changed since the file was begun.
            file->replaced_ = ReplaceableFile(file->target_, file->path_);
        }
        for (PendingFile* file : pending) {
            if (file->replaced_) {
                SettleTemporary(file->temporary_, *file->replaced_, file->path_);
            }
        }
        for (std::size_t k = 0; k + 1 < pending.size(); ++k) {
            placed.push_back(
                PlaceKeepingOld(pending[k]->temporary_, pending[k]->target_, pending[k]->path_));
        }
        // Nothing follows the last: its old file need not be kept.
        if (!pending.empty() &&
            std::rename(pending.back()->temporary_.c_str(), pending.back()->target_.c_str()) != 0) {
            FailWrite(pending.back()->path_, errno);
        }
    } catch (const Error& e) {
        std::string message = e.what();
        for (std::size_t k = placed.size(); k-- > 0;) {
            if (!TakeBack(placed[k])) {
                // Never removed below: it holds the user's old file.
                pending[k]->done_ = true;
                message += " The old " + pending[k]->path_.string() + " is kept as " +
                           placed[k].old.string() + ".";
            }
        }
        for (PendingFile* file : pending) {
            file->discard();
        }
        throw Error(message);
    }
    for (std::size_t k = 0; k < placed.size(); ++k) {
        if (!placed[k].old.empty()) {
            ::unlink(placed[k].old.c_str());
        }
    }
    for (PendingFile* file : pending) {
        file->done_ = true;
    }
    for (PendingFile* file : pending) {
        if (file->replaced_) {
            SyncFolder(file->target_.parent_path(), file->path_);
        }
    }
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

fs::path WriteNewFile(const std::function<fs::path(int)>& nameAt,
                      const std::function<void(const fs::path&)>& write) {
    const fs::path first = nameAt(1);
    const fs::path temporary = CreateTemporaryBeside(first, first);
    try {
        write(temporary);
        for (int n = 1;; ++n) {
            fs::path name = n == 1 ? first : nameAt(n);
            if (RenameWithoutReplacing(temporary, name)) {
                return name;
            }
            if (errno != EEXIST) {
                FailWrite(name, errno);
            }
        }
    } catch (const Error& e) {
        ::unlink(temporary.c_str());
        throw Error(WithShownName(e.what(), temporary, first));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace rw
