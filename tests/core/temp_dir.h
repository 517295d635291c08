/*
 * Test helpers for throwaway folders. TempDir makes a unique folder under the system temp
 * directory. On destruction it first gives the owner full permissions throughout the tree, then
 * deletes the tree. Small helpers write a file, list a folder's entry names and tell whether the
 * process runs as root.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace rw::test {

// A fresh folder for one test, removed with everything in it afterwards, also
// when the test left read-only folders behind.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "rw_core_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            // The failure is recorded but construction goes on, so the test itself decides whether
            // to continue.
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // Without owner write and execute permission on a folder, its entries cannot be removed
        // when not running as root. Permissions are therefore restored before remove_all.
        makeWritable(path_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }

private:
    static void makeWritable(const std::filesystem::path& folder) {
        struct stat st {};
        // lstat does not follow symbolic links, so a link to a folder elsewhere is neither
        // chmodded nor descended into. Non-folders end the recursion.
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return;
        }
        ::chmod(folder.c_str(), st.st_mode | S_IRWXU);
        std::error_code ec;
        // An error while listing ends the loop quietly, so an unreadable folder is skipped rather
        // than thrown on.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            makeWritable(it->path());
        }
    }

    std::filesystem::path path_;
};

inline void WriteTextFile(const std::filesystem::path& path, std::string_view text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(path, std::ios::binary) << text;
}

// Names of the entries directly in `folder`.
inline std::set<std::string> EntryNames(const std::filesystem::path& folder) {
    // A set gives sorted names, so comparisons do not depend on directory order. A missing folder
    // gives an empty set.
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

}  // namespace rw::test
