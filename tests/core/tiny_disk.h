#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace rw::test {

// A small tmpfs mounted over an existing empty folder for the life of the
// object, so that writes there meet a full disk, or with `ReadOnly` a disk
// that refuses every write (which a folder's mode cannot do for root).
// Mounting needs root: elsewhere mounted() is false and the caller skips.
class TinyDisk {
public:
    enum Access { Writable, ReadOnly };

    explicit TinyDisk(std::filesystem::path folder, const std::string& size = "256k",
                      Access access = Writable)
        : folder_(std::move(folder)) {
        mounted_ = RunningAsRoot() &&
                   ::mount("tmpfs", folder_.c_str(), "tmpfs", access == ReadOnly ? MS_RDONLY : 0,
                           ("size=" + size).c_str()) == 0;
    }
    ~TinyDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool mounted() const { return mounted_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// The ways an output folder fails a writer: it cannot be written to, it was
// removed after it was chosen, or its disk fills up after the first page.
enum class FolderFault { ReadOnly, Vanished, DiskFull };

inline const char* FolderFaultName(FolderFault fault) {
    switch (fault) {
        case FolderFault::ReadOnly:
            return "read-only folder";
        case FolderFault::Vanished:
            return "vanished folder";
        case FolderFault::DiskFull:
            return "full disk";
    }
    return "";
}

// An existing empty folder made to fail as `fault` says, put back when the
// object goes. made() is false where the fault cannot be made (a full disk
// needs root to mount it); reason() is the system's text the user should see.
class BrokenFolder {
public:
    BrokenFolder(const std::filesystem::path& folder, FolderFault fault) : folder_(folder) {
        namespace fs = std::filesystem;
        switch (fault) {
            case FolderFault::ReadOnly:
                if (RunningAsRoot()) {
                    made_ = disk_.emplace(folder, "64k", TinyDisk::ReadOnly).mounted();
                    reason_ = "Read-only file system";
                } else {
                    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
                    made_ = true;
                    reason_ = "Permission denied";
                }
                break;
            case FolderFault::Vanished:
                made_ = fs::remove(folder);
                reason_ = "No such file or directory";
                break;
            case FolderFault::DiskFull:
                made_ = disk_.emplace(folder, "4k").mounted();
                reason_ = "No space left on device";
                break;
        }
    }
    ~BrokenFolder() {
        disk_.reset();
        std::error_code ignored;
        std::filesystem::create_directory(folder_, ignored);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    }
    BrokenFolder(const BrokenFolder&) = delete;
    BrokenFolder& operator=(const BrokenFolder&) = delete;

    bool made() const { return made_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path folder_;
    std::optional<TinyDisk> disk_;
    bool made_ = false;
    std::string reason_;
};

}  // namespace rw::test
