/*
 * Checks DeleteFilesIn, which removes the plain files of one folder that a name predicate picks
 * and reports through two callbacks. The tests expect the first callback to fire exactly once per
 * call, and the second to get a message for each file that could not be deleted. Each test builds
 * a tree with MakeTree, runs the deletion with a Recorder's callbacks and compares the names left
 * in the folder. The cases cover sub-folders and links that must survive and a read-only folder
 * whose mode must be given back. When run as root, they also cover a sticky folder where one file
 * cannot be removed by the deleting user.
 */
#include "core/base/folder_tree.h"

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

// Counts calls of the first callback and collects the messages of the second; the lambdas from
// events() capture this, so the Recorder must outlive every use of them.
struct Recorder {
    int beeps = 0;
    std::vector<std::string> messages;

    FolderTreeEvents events() {
        return {[this] { ++beeps; }, [this](const std::string& m) { messages.push_back(m); }};
    }
};

// Picks by suffix alone, so folders and links with such names are picked too; the cases below show
// that they survive anyway.
bool EndsInZek(const std::string& name) {
    return name.ends_with(".zek");
}

// Entries ending in '/' are folders, "name>target" links, the others files.
void MakeTree(const fs::path& root, const std::vector<std::string>& entries) {
    // create_directory makes only the last level, so root's parent must already exist; in the
    // tests it is a TempDir.
    fs::create_directory(root);
    for (const auto& entry : entries) {
        if (entry.ends_with('/')) {
            fs::create_directories(root / entry);
        } else if (const auto arrow = entry.find('>'); arrow != std::string::npos) {
            // The target is stored as written and resolved from the link's own folder, so
            // "../outside.zek" points at the file beside the tree and "nowhere" dangles.
            fs::create_symlink(entry.substr(arrow + 1), root / entry.substr(0, arrow));
        } else {
            test::WriteTextFile(root / entry, entry);
        }
    }
}

TEST(FolderTreeTest, DeletesTheChosenPlainFilesOnlyAndBeepsOnce) {
    const struct {
        const char* name;
        std::vector<std::string> entries;
        std::set<std::string> left;
    } cases[] = {
        {"empty folder", {}, {}},
        {"chosen files only", {"0.zek", "1.zek"}, {}},
        {"other files", {"0.zek", "notes.txt", ".hidden"}, {"notes.txt", ".hidden"}},
        {"a sub-folder with a chosen name and chosen files in a sub-folder",
         {"sub.zek/", "sub/", "sub/1.zek"},
         {"sub.zek", "sub"}},
        {"links with chosen names",
         {"link.zek>../outside.zek", "dangling.zek>nowhere"},
         {"link.zek", "dangling.zek"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // A chosen file outside the tree, reachable only through the link case; it must still
        // exist afterwards, so links are not followed.
        test::WriteTextFile(dir / "outside.zek", "not in the folder");
        const fs::path tree = dir / "zek";
        MakeTree(tree, c.entries);
        Recorder recorder;
        DeleteFilesIn(tree, EndsInZek, recorder.events());
        EXPECT_EQ(test::EntryNames(tree), c.left);
        // The first callback fires once per call, even for an empty folder with nothing to delete.
        EXPECT_EQ(recorder.beeps, 1);
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_TRUE(fs::exists(dir / "outside.zek"));
        // Only cases with a "sub" folder check it: its "1.zek" stays, so the deletion does not
        // descend into sub-folders.
        if (fs::is_directory(tree / "sub")) {
            EXPECT_EQ(test::EntryNames(tree / "sub"), std::set<std::string>{"1.zek"});
        }
    }
}

TEST(FolderTreeTest, DeletesReadOnlyFilesFromAReadOnlyFolderAndGivesItsModeBack) {
    test::TempDir dir;
    const fs::path tree = dir / "zek";
    MakeTree(tree, {"0.zek", "1.zek", "kept.txt"});
    ::chmod((tree / "0.zek").c_str(), 0400);
    ::chmod(tree.c_str(), 0500);

    Recorder recorder;
    // Mode 0500 gives no write permission on the folder, yet both chosen files go, the read-only
    // one included. Afterwards the folder has exactly 0500 again; the mask 07777 keeps the
    // permission, setuid, setgid and sticky bits.
    DeleteFilesIn(tree, EndsInZek, recorder.events());
    EXPECT_EQ(test::EntryNames(tree), std::set<std::string>{"kept.txt"});
    EXPECT_TRUE(recorder.messages.empty());
    struct stat st {};
    ASSERT_EQ(::stat(tree.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0500u);
}

// A file the user may not delete: in a sticky folder only a file's owner may.
// Only root can set that up, and then the deletion must run as another user:
// it runs in a child process that gives up root. "0.zek" is named to go last,
// so it is still there when the file that cannot be deleted is reported.
TEST(FolderTreeTest, ReportsAFileThatCannotBeDeletedAndGoesOn) {
    if (!test::RunningAsRoot()) {
        GTEST_SKIP() << "needs root to make a file its user cannot delete";
    }
    // The uid and gid the child switches to; they also own the files it is allowed to delete.
    constexpr uid_t kNobody = 65534;
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path tree = dir / "zek";
    // The files are created by root, so "kept.zek" stays root's and is the one the other user
    // cannot delete once the folder is made sticky just below.
    MakeTree(tree, {"0.zek", "1.zek", "kept.zek", "2.zek"});
    ::chmod(tree.c_str(), 01777);
    for (const char* entry : {"0.zek", "1.zek", "2.zek"}) {
        ASSERT_EQ(::chown((tree / entry).c_str(), kNobody, kNobody), 0) << entry;
    }

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The gid goes first because a process that has given up root may no longer change it;
        // exit code 77 tells the parent that switching failed, so the test skips rather than
        // fails.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(77);
        }
        Recorder recorder;
        FolderTreeEvents events = recorder.events();
        // Replaces only the failure callback, noting whether "0.zek" is still present at the
        // moment each failure is reported.
        events.cannotDelete = [&](const std::string& m) {
            recorder.messages.push_back(m + (fs::exists(tree / "0.zek") ? " (0.zek there)" : ""));
        };
        DeleteFilesIn(tree, EndsInZek, events, "0.zek");
        for (const auto& m : recorder.messages) {
            const std::string line = m + "\n";
            // Messages go back through the pipe one per line, since expectations checked in the
            // child would not reach the parent's result; _exit skips the exit handlers of the
            // forked copy.
            if (::write(pipeFds[1], line.data(), line.size()) !=
                static_cast<ssize_t>(line.size())) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[1024];
    ssize_t n;
    // The read only ends once every write end is closed, which is why the parent closed its own
    // before reading.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot switch to another user here";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Exactly one failure, for "kept.zek", reported while "0.zek" was still there, and every file
    // the other user owns is gone.
    EXPECT_EQ(output, "Could NOT delete " + (tree / "kept.zek").string() + " (0.zek there)\n");
    EXPECT_EQ(test::EntryNames(tree), std::set<std::string>{"kept.zek"});
}

}  // namespace
}  // namespace rw
