#include "core/base/atomic_file.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "temp_dir.h"

// Every fsync of the process passes through here, so a test can see what was
// put on the disk and when: each call made while a recorder is set is noted
// with the path of the file or folder synced and the entries of `watched` at
// that moment.
namespace rw::test {

struct SyncRecord {
    std::filesystem::path synced;
    std::set<std::string> entriesThen;
};

struct SyncRecorder {
    std::filesystem::path watched;
    std::mutex mutex;
    std::vector<SyncRecord> records;
};

std::atomic<SyncRecorder*> syncRecorder{nullptr};

}  // namespace rw::test

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (rw::test::SyncRecorder* recorder = rw::test::syncRecorder.load()) {
        std::error_code ec;
        const auto synced =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        const std::lock_guard lock(recorder->mutex);
        recorder->records.push_back({synced, rw::test::EntryNames(recorder->watched)});
    }
    return real(fd);
}

namespace rw {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override { test::WriteTextFile(target_, "old"); }

    test::TempDir dir_;
    const fs::path target_ = dir_ / "0.zek";
};

TEST_F(AtomicFileTest, ReplacesTheFileThroughATemporaryBesideIt) {
    fs::path used;
    WriteFileAtomically(target_, [&](const fs::path& temporary) {
        used = temporary;
        EXPECT_FALSE(fs::exists(temporary));
        test::WriteTextFile(temporary, "new");
        EXPECT_EQ(ReadText(target_), "old");  // untouched until the write is done
    });
    // Beside it, so that the rename stays on one file system.
    EXPECT_EQ(used.parent_path(), target_.parent_path());
    EXPECT_NE(used, target_);
    EXPECT_EQ(ReadText(target_), "new");
    EXPECT_EQ(test::EntryNames(dir_.path()), std::set<std::string>{"0.zek"});
}

TEST_F(AtomicFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    struct WriteFailed : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    EXPECT_THROW(WriteFileAtomically(target_,
                                     [](const fs::path& temporary) {
                                         test::WriteTextFile(temporary, "half");
                                         throw WriteFailed("disk full");
                                     }),
                 WriteFailed);
    EXPECT_EQ(ReadText(target_), "old");
    EXPECT_EQ(test::EntryNames(dir_.path()), std::set<std::string>{"0.zek"});
}

TEST_F(AtomicFileTest, FailedRenameThrowsNamingTheFileAndRemovesTheTemporary) {
    const fs::path taken = dir_ / "1.zek";
    fs::create_directory(taken);
    test::WriteTextFile(taken / "inside", "x");
    try {
        WriteFileAtomically(
            taken, [](const fs::path& temporary) { test::WriteTextFile(temporary, "new"); });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(taken.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"0.zek", "1.zek"}));
    EXPECT_EQ(test::EntryNames(taken), std::set<std::string>{"inside"});
}

std::string LinkText(const fs::path& link) {
    return fs::is_symlink(fs::symlink_status(link)) ? fs::read_symlink(link).string() : "";
}

std::map<fs::path, std::set<std::string>> Entries(const fs::path& root) {
    return {{"a", test::EntryNames(root / "a")}, {"b", test::EntryNames(root / "b")}};
}

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Writing through `written` must replace the file `lands` (both relative to
// the test's folder, which holds "a/" and "b/"), keep every link in place and
// give the new file the mode of the one it replaces.
TEST(AtomicFileRuleTest, WritesThroughLinksAndKeepsTheReplacedFilesMode) {
    using Setup = std::function<void(const fs::path& root)>;
    const auto file = [](const char* name, mode_t mode) {
        return [=](const fs::path& root) {
            test::WriteTextFile(root / name, "old");
            ::chmod((root / name).c_str(), mode);
        };
    };
    const auto link = [](const char* name, std::string to, bool absolute = false) {
        return [=](const fs::path& root) {
            fs::create_symlink(absolute ? (root / to).string() : to, root / name);
        };
    };
    const struct {
        const char* what;
        std::vector<Setup> setup;
        const char* written;
        const char* lands;
        mode_t mode;  // 0: whatever the writer gave a new file
    } cases[] = {
        {"a private file", {file("a/0.zek", 0600)}, "a/0.zek", "a/0.zek", 0600},
        {"an executable file", {file("a/run", 0750)}, "a/run", "a/run", 0750},
        {"a read-only file", {file("a/kept", 0444)}, "a/kept", "a/kept", 0444},
        {"a new file", {}, "a/new", "a/new", 0},
        {"a relative link into another folder",
         {file("b/real", 0640), link("a/link", "../b/real")},
         "a/link",
         "b/real",
         0640},
        {"a chain of an absolute and a relative link",
         {file("b/real", 0600), link("b/near", "real"), link("a/far", "b/near", true)},
         "a/far",
         "b/real",
         0600},
        {"a link to a file not made yet", {link("a/link", "../b/later")}, "a/link", "b/later", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directory(dir / "a");
        fs::create_directory(dir / "b");
        for (const Setup& step : c.setup) {
            step(dir.path());
        }
        std::map<fs::path, std::string> links;
        for (const char* folder : {"a", "b"}) {
            for (const std::string& name : test::EntryNames(dir / folder)) {
                if (!LinkText(dir / folder / name).empty()) {
                    links[fs::path(folder) / name] = LinkText(dir / folder / name);
                }
            }
        }
        // Afterwards the folders hold what they held and the file written, no temporary.
        auto expectedEntries = Entries(dir.path());
        expectedEntries[fs::path(c.lands).parent_path()].insert(fs::path(c.lands).filename());

        fs::path used;
        WriteFileAtomically(dir / c.written, [&](const fs::path& temporary) {
            used = temporary;
            test::WriteTextFile(temporary, "new");
        });
        const fs::path lands = dir / c.lands;
        EXPECT_TRUE(fs::equivalent(used.parent_path(), lands.parent_path()))
            << used << ": the temporary goes beside the file replaced";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lands)));
        EXPECT_EQ(ReadText(lands), "new");
        if (c.mode != 0) {
            EXPECT_EQ(ModeOf(lands), c.mode) << std::oct << ModeOf(lands);
        }
        for (const auto& [name, to] : links) {
            EXPECT_EQ(LinkText(dir / name), to) << name << " is still the same link";
        }
        EXPECT_EQ(Entries(dir.path()), expectedEntries);
    }
}

TEST(AtomicFileRuleTest, ALinkLoopIsAnErrorNamingTheFileAndWritesNothing) {
    test::TempDir dir;
    fs::create_symlink("two", dir / "one");
    fs::create_symlink("one", dir / "two");
    bool called = false;
    try {
        WriteFileAtomically(dir / "one", [&](const fs::path&) { called = true; });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "one").string()), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(test::EntryNames(dir.path()), (std::set<std::string>{"one", "two"}));
}

// Only root can hand a file to another user.
TEST(AtomicFileRuleTest, TheReplacedFileKeepsItsOwner) {
    if (!test::RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    constexpr uid_t kNobody = 65534;
    test::TempDir dir;
    const fs::path file = dir / "theirs";
    test::WriteTextFile(file, "old");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ::chmod(file.c_str(), 04750);  // a set-id bit survives the change of owner too
    WriteFileAtomically(file,
                        [](const fs::path& temporary) { test::WriteTextFile(temporary, "new"); });
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 04750);
    EXPECT_EQ(ReadText(file), "new");
}

// A replacement's bytes are on the disk before it takes the old file's name,
// and the name after that: first the temporary is synced (the folder still
// holds the old file beside it), then the folder holding the new one alone. A
// new file is left to the file system.
TEST_F(AtomicFileTest, SyncsAReplacementBeforeTheRenameAndTheFolderAfterIt) {
    const auto write = [&](const fs::path& path) {
        test::SyncRecorder recorder;
        recorder.watched = dir_.path();
        fs::path used;
        test::syncRecorder = &recorder;
        WriteFileAtomically(path, [&](const fs::path& temporary) {
            used = temporary;
            test::WriteTextFile(temporary, "new");
        });
        test::syncRecorder = nullptr;
        return std::pair(std::move(recorder.records), used);
    };

    const auto [replacing, used] = write(target_);
    ASSERT_EQ(replacing.size(), 2u);
    EXPECT_EQ(replacing[0].synced, fs::canonical(dir_.path()) / used.filename());
    EXPECT_EQ(replacing[0].entriesThen, (std::set<std::string>{"0.zek", used.filename().string()}));
    EXPECT_EQ(replacing[1].synced, fs::canonical(dir_.path()));
    EXPECT_EQ(replacing[1].entriesThen, std::set<std::string>{"0.zek"});
    EXPECT_EQ(ReadText(target_), "new");

    EXPECT_TRUE(write(dir_ / "1.zek").first.empty());
    EXPECT_EQ(ReadText(dir_ / "1.zek"), "new");
}

}  // namespace
}  // namespace rw
