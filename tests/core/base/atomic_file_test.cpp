#include "core/base/atomic_file.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "immutable_file.h"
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
        // Made empty for the writer, under a short name of our own.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary)));
        EXPECT_EQ(fs::file_size(temporary), 0u);
        EXPECT_TRUE(IsTemporaryFileName(temporary.filename().string())) << temporary;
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

// Two writers of one file, even with the same process id (two containers
// sharing a folder), never share a temporary: each removes only its own, and
// what one discards never takes the other's bytes with it.
TEST_F(AtomicFileTest, EachPendingFileHasATemporaryOfItsOwn) {
    PendingFile first(target_);
    PendingFile second(target_);
    EXPECT_NE(first.temporary(), second.temporary());
    test::WriteTextFile(first.temporary(), "first");
    test::WriteTextFile(second.temporary(), "second");
    first.discard();
    EXPECT_EQ(ReadText(second.temporary()), "second");
    second.commit();
    EXPECT_EQ(ReadText(target_), "second");
    EXPECT_EQ(test::EntryNames(dir_.path()), std::set<std::string>{"0.zek"});
}

// The temporary's name does not grow with the file's: a name of the longest
// length a folder takes can be written, new or replaced.
TEST_F(AtomicFileTest, ANameOfTheLongestLengthCanBeWritten) {
    for (const std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path file = dir_ / std::string(length, 'n');
        for (const char* text : {"new", "newer"}) {
            WriteFileAtomically(
                file, [&](const fs::path& temporary) { test::WriteTextFile(temporary, text); });
            EXPECT_EQ(ReadText(file), text);
        }
        fs::remove(file);
    }
    EXPECT_EQ(test::EntryNames(dir_.path()), std::set<std::string>{"0.zek"});
}

// A device, pipe or socket at the path (or at the end of a link) is refused
// before anything is written: never replaced by a plain file, never written into.
TEST(AtomicFileRuleTest, SomethingOtherThanAPlainFileIsRefused) {
    test::TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("pipe", dir / "link-to-pipe");
    const fs::path socket = dir / "socket";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    std::vector<fs::path> refused = {fifo, dir / "link-to-pipe", socket};
    const fs::path device = dir / "null";  // a copy of /dev/null's node
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        refused.push_back(device);
    }
    const auto typeOf = [](const fs::path& path) { return fs::symlink_status(path).type(); };
    for (const fs::path& path : refused) {
        SCOPED_TRACE(path.filename().string());
        const auto before = test::EntryNames(dir.path());
        const fs::file_type type = typeOf(path);
        bool called = false;
        try {
            WriteFileAtomically(path, [&](const fs::path&) { called = true; });
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write the file " + path.string() + ": it is not a regular file");
        }
        EXPECT_FALSE(called);
        EXPECT_EQ(typeOf(path), type);
        EXPECT_EQ(test::EntryNames(dir.path()), before);
    }
}

std::unique_ptr<PendingFile> Finished(const fs::path& path, const char* text) {
    auto file = std::make_unique<PendingFile>(path);
    test::WriteTextFile(file->temporary(), text);
    return file;
}

TEST_F(AtomicFileTest, CommitTogetherPutsEveryFileInPlace) {
    test::WriteTextFile(dir_ / "1.zek", "old 1");
    fs::create_symlink("1.zek", dir_ / "link");
    const auto zero = Finished(target_, "new 0");
    const auto linked = Finished(dir_ / "link", "new 1");
    const auto fresh = Finished(dir_ / "2.zek", "new 2");
    PendingFile* const all[] = {zero.get(), linked.get(), fresh.get()};
    CommitTogether(all);
    EXPECT_EQ(ReadText(target_), "new 0");
    EXPECT_EQ(ReadText(dir_ / "1.zek"), "new 1");
    EXPECT_EQ(LinkText(dir_ / "link"), "1.zek");
    EXPECT_EQ(ReadText(dir_ / "2.zek"), "new 2");
    EXPECT_EQ(test::EntryNames(dir_.path()),
              (std::set<std::string>{"0.zek", "1.zek", "2.zek", "link"}));
}

// When one file cannot take its name, the ones before it give theirs back:
// an old file returns (a link stays a link to it), a new one goes.
TEST(AtomicFileRuleTest, CommitTogetherPutsTheOldFilesBackWhenOneFails) {
    using Setup = std::function<void(const fs::path& dir)>;
    const struct {
        const char* what;
        Setup setup;            // makes what is at "first" before the commit
        const char* firstText;  // what "first" reads afterwards; null: nothing is there
    } firsts[] = {
        {"an old file", [](const fs::path& dir) { test::WriteTextFile(dir / "first", "old"); },
         "old"},
        {"a link to an old file",
         [](const fs::path& dir) {
             test::WriteTextFile(dir / "real", "old");
             fs::create_symlink("real", dir / "first");
         },
         "old"},
        {"no file", [](const fs::path&) {}, nullptr},
    };
    // How the second fails: its temporary gone (any user), or an immutable
    // old file (root on ext4), as another user's file in a sticky folder is
    // to anybody else.
    for (const bool immutable : {false, true}) {
        for (const auto& first : firsts) {
            SCOPED_TRACE(std::string(first.what) + (immutable ? ", immutable" : ", gone"));
            test::TempDir dir;
            first.setup(dir.path());
            test::WriteTextFile(dir / "second", "old second");
            const auto before = test::EntryNames(dir.path());
            const std::map<std::string, std::string> links = {{"first", LinkText(dir / "first")}};
            const auto a = Finished(dir / "first", "new");
            const auto b = Finished(dir / "second", "new second");
            std::optional<test::ImmutableFile> locked;
            if (immutable) {
                locked.emplace(dir / "second");
                if (!locked->made()) {
                    GTEST_SKIP() << "cannot make a file immutable here";
                }
            } else {
                fs::remove(b->temporary());
            }
            PendingFile* const both[] = {a.get(), b.get()};
            try {
                CommitTogether(both);
                ADD_FAILURE() << "committed";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find((dir / "second").string()), std::string::npos)
                    << e.what();
            }
            if (first.firstText) {
                EXPECT_EQ(ReadText(dir / "first"), first.firstText);
            }
            EXPECT_EQ(LinkText(dir / "first"), links.at("first"));
            EXPECT_EQ(ReadText(dir / "second"), "old second");
            EXPECT_EQ(test::EntryNames(dir.path()), before);
        }
    }
}

}  // namespace
}  // namespace rw
