/*
 * Tests DeleteFolderTree by building a tree of files and folders in a temporary directory,
 * deleting it with a Recorder that counts beeps and collects messages, and then checking what is
 * left on disk. The cases cover nesting depth, read-only entries, symbolic links that must not be
 * followed, and a folder owned by another user. That last case needs root: it forks a child that
 * gives up root to run the deletion, and the child sends each reported message back to the parent
 * through a pipe.
 */
#include "core/folder_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Counts beeps and keeps each message reported by DeleteFolderTree, so a test can compare both
// with what it expects.
struct Recorder {
    int beeps = 0;
    std::vector<std::string> messages;

    // The lambdas capture this, so the Recorder must outlive every call made through the returned
    // events.
    FolderTreeEvents events() {
        return {[this] { ++beeps; }, [this](const std::string& m) { messages.push_back(m); }};
    }
};

// Entries ending in '/' are folders, the others files.
void MakeTree(const fs::path& root, const std::vector<std::string>& entries) {
    // Makes only the root folder itself, so its parent must already exist; entries are then made
    // in vector order.
    fs::create_directory(root);
    for (const auto& entry : entries) {
        if (entry.ends_with('/')) {
            // create_directories also makes missing parents, which is why "sub/deeper/" works
            // without a separate "sub/" entry.
            fs::create_directories(root / entry);
        } else {
            // Each file holds its own entry name as text, so no file is empty.
            test::WriteTextFile(root / entry, entry);
        }
    }
}

// The expected beeps follow the depth of folders: an empty folder gives 1, one sub-folder gives 2,
// and a sub-sub-folder gives 3 even when it is empty.
TEST(FolderTreeTest, DeletesEverythingAndBeepsOncePerFolderLevel) {
    const struct {
        const char* name;
        std::vector<std::string> entries;
        int beeps;
    } cases[] = {
        {"empty folder", {}, 1},
        {"files only", {"0.zek", "1.zek", ".hidden"}, 1},
        {"one sub-folder", {"top.zek", "sub/", "sub/0.zek"}, 2},
        {"a sub-sub-folder", {"top.zek", "sub/", "sub/deeper/", "sub/deeper/x", "sub/y"}, 3},
        {"empty sub-sub-folder", {"sub/deeper/"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh TempDir, so no case sees another's leftovers.
        test::TempDir dir;
        const fs::path tree = dir / "zek";
        MakeTree(tree, c.entries);
        Recorder recorder;
        DeleteFolderTree(tree, recorder.events());
        EXPECT_FALSE(fs::exists(tree));
        EXPECT_EQ(recorder.beeps, c.beeps);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

// Files are set to 0400 and folders to 0500, so nothing in the tree is writable by its owner
// before the deletion starts.
TEST(FolderTreeTest, DeletesReadOnlyFilesAndFolders) {
    test::TempDir dir;
    const fs::path tree = dir / "zek";
    MakeTree(tree, {"0.zek", "locked/", "locked/1.zek", "locked/inner/", "locked/inner/2.zek"});
    for (const char* file : {"0.zek", "locked/1.zek", "locked/inner/2.zek"}) {
        ::chmod((tree / file).c_str(), 0400);
    }
    ::chmod((tree / "locked" / "inner").c_str(), 0500);
    ::chmod((tree / "locked").c_str(), 0500);
    ::chmod(tree.c_str(), 0500);

    Recorder recorder;
    DeleteFolderTree(tree, recorder.events());
    EXPECT_FALSE(fs::exists(tree));
    // Three folder levels (zek, locked, inner) give three beeps.
    EXPECT_EQ(recorder.beeps, 3);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(FolderTreeTest, RemovesSymbolicLinksWithoutFollowingThem) {
    test::TempDir dir;
    const fs::path outside = dir / "outside";
    MakeTree(outside, {"keep.zek", "inner/", "inner/keep.zek"});
    const fs::path tree = dir / "zek";
    MakeTree(tree, {"0.zek"});
    // A link to a folder outside the tree; if deletion followed it, the files of outside would go
    // too.
    fs::create_directory_symlink(outside, tree / "folder link");
    fs::create_symlink(outside / "keep.zek", tree / "file link");
    // A link whose target does not exist must still be removed as an entry of its own.
    fs::create_symlink(dir / "nowhere", tree / "dangling link");

    Recorder recorder;
    DeleteFolderTree(tree, recorder.events());
    // symlink_status looks at the entry itself, so a leftover link at that path would still count,
    // even a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    // One beep only: the folder link is not entered as a sub-folder.
    EXPECT_EQ(recorder.beeps, 1);
    EXPECT_TRUE(recorder.messages.empty());
    // The targets of both links survive the deletion.
    EXPECT_TRUE(fs::exists(outside / "keep.zek"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep.zek"));
}

// A folder owned by someone else cannot be emptied. Only root can set that up,
// and then the deletion must run as another user: it runs in a child process
// that gives up root. "0.zek" is named to go last, so it is still there when
// the file that cannot be deleted is reported.
TEST(FolderTreeTest, ReportsAFileThatCannotBeDeletedAndGoesOn) {
    // Making a folder that its user cannot change needs root to hand ownership around.
    if (!test::RunningAsRoot()) {
        GTEST_SKIP() << "needs root to make a folder its user cannot change";
    }
    constexpr uid_t kNobody = 65534;
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path tree = dir / "zek";
    MakeTree(tree, {"0.zek", "sub/", "sub/1.zek", "foreign/", "foreign/kept.zek", "later/",
                    "later/2.zek"});
    // The empty entry names the tree itself. Foreign and its file stay owned by root, so the
    // unprivileged child cannot remove kept.zek.
    for (const char* entry : {"", "0.zek", "sub", "sub/1.zek", "later", "later/2.zek"}) {
        ASSERT_EQ(::chown((tree / entry).c_str(), kNobody, kNobody), 0) << entry;
    }

    // The pipe carries the child's messages to the parent, because the child's Recorder lives in a
    // separate process.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // Child process: close the read end, give up root, delete the tree and write the messages to
    // the pipe.
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group is set before the user, since after setuid the process can no longer change
        // its group. Exit code 77 tells the parent to skip.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(77);
        }
        Recorder recorder;
        FolderTreeEvents events = recorder.events();
        // Notes whether 0.zek is still there at the moment the failure is reported.
        events.cannotDelete = [&](const std::string& m) {
            recorder.messages.push_back(m + (fs::exists(tree / "0.zek") ? " (0.zek there)" : ""));
        };
        DeleteFolderTree(tree, events, "0.zek");
        for (const auto& m : recorder.messages) {
            const std::string line = m + "\n";
            // A short write ends the child with status 1, which the parent's status check then
            // catches. _exit skips the atexit handlers that the child shares with the test runner.
            if (::write(pipeFds[1], line.data(), line.size()) !=
                static_cast<ssize_t>(line.size())) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // read returns 0 only once every write end is closed: the parent's own is closed above, and
    // the child's closes when it exits.
    std::string output;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child exits with 77 when it could not switch users.
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot switch to another user here";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Exactly one message: the file in the folder owned by root. 0.zek was still there when it was
    // reported.
    EXPECT_EQ(output,
              "Could NOT delete " + (tree / "foreign" / "kept.zek").string() + " (0.zek there)\n");
    EXPECT_TRUE(fs::exists(tree / "foreign" / "kept.zek"));
    // Everything owned by the other user is gone; foreign is left because its file could not be
    // removed, and so the tree folder stays too.
    EXPECT_EQ(test::EntryNames(tree), std::set<std::string>{"foreign"});
}

}  // namespace
}  // namespace rw
