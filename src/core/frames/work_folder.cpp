#include "core/frames/work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/whole_number.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxInstances = 100;
constexpr const char* kLockFileName = ".reelwright.lock";

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<n>.zek" (a captured frame) or "g<n>.zek" (a frame of a GIF project).
bool isFrameFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".zek";
    if (!name.ends_with(kExtension)) {
        return false;
    }
    name.remove_suffix(kExtension.size());
    if (name.starts_with('g')) {
        name.remove_prefix(1);
    }
    return allDigits(name);
}

// The temporary of a frame file while it is written: IsTemporaryFileName's,
// or ".<frame file>.<pid>.part" as earlier versions named it.
bool isFramePartName(std::string_view name) {
    if (IsTemporaryFileName(name)) {
        return true;
    }
    constexpr std::string_view kSuffix = ".part";
    if (!name.starts_with('.') || !name.ends_with(kSuffix)) {
        return false;
    }
    name.remove_prefix(1);
    name.remove_suffix(kSuffix.size());
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && allDigits(name.substr(dot + 1)) &&
           isFrameFileName(name.substr(0, dot));
}

// The number of a captured frame's file name "<n>.zek", when it can be a
// frame store id (ids count up from 0 in an int).
std::optional<int> capturedFrameNumber(std::string_view name) {
    if (!isFrameFileName(name) || name.starts_with('g')) {
        return std::nullopt;
    }
    name.remove_suffix(std::string_view(".zek").size());
    const std::optional<int> number = ParseWholeNumber(name);
    if (!number || *number == std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return number;
}

bool isOurFileName(const std::string& name) {
    return name == kLockFileName || isFrameFileName(name) || isFramePartName(name);
}

// Whether `folder` is a real folder (not a link to one) holding nothing but
// plain files that a run of ours leaves behind.
bool isOurs(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        return false;
    }
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (it->symlink_status(statError).type() != fs::file_type::regular ||
            !isOurFileName(name)) {
            return false;
        }
    }
    return !ec;
}

// The descriptor holding the folder's lock; none when the lock file cannot be
// opened or another process holds the lock.
UniqueFd tryLock(const fs::path& folder) {
    UniqueFd fd(
        ::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        fd.reset();
    }
    return fd;
}

}  // namespace

WorkFolder WorkFolder::Create(const fs::path& documents) {
    std::error_code ignored;
    fs::create_directories(documents, ignored);
    for (int n = 1; n <= kMaxInstances; ++n) {
        fs::path folder = documents / (n == 1 ? std::string("zek") : "zek-" + std::to_string(n));
        // Creating does nothing when any entry of that name is there already;
        // what is there is then looked at before anything goes into it.
        fs::create_directory(folder, ignored);
        if (!isOurs(folder)) {
            continue;
        }
        if (UniqueFd lock = tryLock(folder)) {
            return WorkFolder(folder / "", std::move(lock));
        }
    }
    throw Error("Cannot create temporary directory");
}

std::vector<std::string> WorkFolder::FramesLeftBehind() const {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (it->symlink_status(statError).type() != fs::file_type::regular) {
            continue;
        }
        if (const std::optional<int> number = capturedFrameNumber(name)) {
            found.emplace_back(*number, it->path().stem().string());
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> ids;
    ids.reserve(found.size());
    for (auto& [number, id] : found) {
        ids.push_back(std::move(id));
    }
    return ids;
}

void WorkFolder::RemoveLeftovers(bool keepFrames) {
    DeleteFilesIn(path_,
                  [keepFrames](const std::string& name) {
                      return name != kLockFileName && isOurFileName(name) &&
                             !(keepFrames && capturedFrameNumber(name));
                  },
                  {});
}

void WorkFolder::DeleteOwnFiles(const FolderTreeEvents& events) {
    if (!lock_) {
        return;  // the folder may be another instance's by now
    }
    DeleteFilesIn(path_, isOurFileName, events, kLockFileName);
    lock_.reset();
    ::rmdir(path_.c_str());  // fails, as it should, while the user's files are in it
}

std::string RestoreFramesQuestion(std::size_t count) {
    return "Frames from an earlier session that did not close properly were found (" +
           std::to_string(count) + "). Restore them into the frame list?";
}

}  // namespace rw
