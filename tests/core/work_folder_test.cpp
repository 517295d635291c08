/*
 * Tests WorkFolder::Create against a fresh documents folder. Create makes or reuses "zek" there
 * and holds it while the object lives. Later callers get the lowest free name among zek, zek-2,
 * zek-3. Moving an object transfers its hold, and the hold ends with the process. Existing
 * contents are kept, a file in the way is skipped, and a documents path that cannot hold folders
 * raises Error.
 */
#include "core/work_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "temp_dir.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty TempDir as documents, so names always start from zek.
class WorkFolderTest : public testing::Test {
protected:
    fs::path documents() const { return dir_.path(); }
    // The folder as Create returns it: with a trailing separator.
    fs::path expected(const char* name) const { return documents() / name / ""; }

    test::TempDir dir_;
};

TEST_F(WorkFolderTest, CreatesZekWithATrailingSeparator) {
    const WorkFolder folder = WorkFolder::Create(documents());
    EXPECT_EQ(folder.path(), expected("zek"));
    EXPECT_EQ(folder.path().string().back(), '/');
    EXPECT_TRUE(fs::is_directory(documents() / "zek"));
}

// flock locks belong to an open file description, so a second Create in this
// process competes exactly like a second running instance.
TEST_F(WorkFolderTest, InstancesRunningTogetherGetTheirOwnFolders) {
    // std::optional lets a test drop a hold mid-test with reset().
    std::optional<WorkFolder> first = WorkFolder::Create(documents());
    const WorkFolder second = WorkFolder::Create(documents());
    std::optional<WorkFolder> third = WorkFolder::Create(documents());
    EXPECT_EQ(first->path(), expected("zek"));
    EXPECT_EQ(second.path(), expected("zek-2"));
    EXPECT_EQ(third->path(), expected("zek-3"));

    first.reset();
    // The lowest free name is taken, not the one after the highest in use.
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek"));
    // The temporary above let zek go again; zek-3 is still held.
    third.reset();
    const WorkFolder again = WorkFolder::Create(documents());
    EXPECT_EQ(again.path(), expected("zek"));
    // Here zek is held by again and zek-2 by second, so the freed zek-3 is the lowest free name.
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-3"));
}

TEST_F(WorkFolderTest, MovingKeepsTheHold) {
    // The moved-from original is destroyed as the lambda returns. That destruction must not
    // release the hold that moved.
    WorkFolder moved = [&] {
        WorkFolder original = WorkFolder::Create(documents());
        return WorkFolder(std::move(original));
    }();
    EXPECT_EQ(moved.path(), expected("zek"));
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-2"));

    WorkFolder other = WorkFolder::Create(documents());
    ASSERT_EQ(other.path(), expected("zek-2"));
    other = std::move(moved);  // lets zek-2 go, takes over zek
    EXPECT_EQ(other.path(), expected("zek"));
    // zek-2 was released by the assignment above, so it is free again.
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-2"));
}

TEST_F(WorkFolderTest, HoldEndsWithTheProcessEvenWithoutCleanUp) {
    // The child takes the folder and exits through _exit. The parent then shows that the system
    // releases the hold when the process ends.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const WorkFolder folder = WorkFolder::Create(documents());
        ::_exit(folder.path() == expected("zek") ? 0 : 1);  // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Guards against a child that crashed, which would otherwise read as a status of 0.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek"));
}

TEST_F(WorkFolderTest, KeepsWhatIsAlreadyInTheFolder) {
    fs::create_directories(documents() / "zek" / "sub");
    test::WriteTextFile(documents() / "zek" / "7.zek", "old frame");
    test::WriteTextFile(documents() / "zek" / "sub" / "note", "x");

    const WorkFolder folder = WorkFolder::Create(documents());
    EXPECT_EQ(folder.path(), expected("zek"));
    EXPECT_TRUE(fs::exists(documents() / "zek" / "7.zek"));
    // "old frame" is 9 bytes, so the file was neither truncated nor rewritten.
    EXPECT_EQ(fs::file_size(documents() / "zek" / "7.zek"), 9u);
    EXPECT_TRUE(fs::exists(documents() / "zek" / "sub" / "note"));
}

TEST_F(WorkFolderTest, AFileInTheWayOfTheFolderIsLeftAloneAndTheNextNameTaken) {
    // A regular file named zek is not a usable folder, so Create moves on to zek-2 without
    // touching the file.
    test::WriteTextFile(documents() / "zek", "somebody's file");
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-2"));
    EXPECT_TRUE(fs::is_regular_file(documents() / "zek"));
}

TEST_F(WorkFolderTest, FailsWhenDocumentsCannotHoldAFolder) {
    const fs::path notAFolder = documents() / "documents";
    test::WriteTextFile(notAFolder, "a file");
    try {
        // notAFolder is a regular file, so no folder can be created under it. Create is expected
        // to throw Error.
        WorkFolder::Create(notAFolder);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot create temporary directory");
    }
}

}  // namespace
}  // namespace rw
