/*
 * Checks BakPathFor, which maps a path to its .bak name, and MoveAsideToBak, which renames a file
 * to that name and returns whether it did. The cases show that a move happens only for an existing
 * regular file whose .bak name is free. A failure such as a read-only folder returns false instead
 * of throwing.
 */
#include "core/base/bak_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BakPathForTest, ReplacesTheLastExtensionOrAppendsOne) {
    // Only the last extension is swapped, an upper-case one too. A dotted folder name is left
    // alone, ".avi" alone counts as an extension, a name without one gets .bak appended, and a
    // .bak path maps to itself.
    const struct {
        fs::path path;
        fs::path bak;
    } cases[] = {
        {"/videos/movie.avi", "/videos/movie.bak"},
        {"movie.AVI", "movie.bak"},
        {"movie", "movie.bak"},
        {"/a.b/take.2.avi", "/a.b/take.2.bak"},
        {"dir/.avi", "dir/.bak"},
        {"movie.bak", "movie.bak"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BakPathFor(c.path), c.bak) << c.path;
    }
}

TEST(MoveAsideToBakTest, MovesTheFileWhenNoBakExists) {
    test::TempDir dir;
    test::WriteTextFile(dir / "movie.avi", "old movie");

    EXPECT_TRUE(MoveAsideToBak(dir / "movie.avi"));
    EXPECT_EQ(test::EntryNames(dir.path()), (std::set<std::string>{"movie.bak"}));
    EXPECT_EQ(ReadText(dir / "movie.bak"), "old movie");
}

TEST(MoveAsideToBakTest, AnExistingBakKeepsItsContentAndTheFileStays) {
    test::TempDir dir;
    test::WriteTextFile(dir / "movie.avi", "old movie");
    test::WriteTextFile(dir / "movie.bak", "older backup");

    EXPECT_FALSE(MoveAsideToBak(dir / "movie.avi"));
    EXPECT_EQ(ReadText(dir / "movie.bak"), "older backup");
    EXPECT_EQ(ReadText(dir / "movie.avi"), "old movie");
}

TEST(MoveAsideToBakTest, NothingToMoveIsNoMove) {
    test::TempDir dir;
    fs::create_directory(dir / "folder.avi");

    // A missing file and a folder both give false and leave the folder as it was.
    EXPECT_FALSE(MoveAsideToBak(dir / "missing.avi"));
    EXPECT_FALSE(MoveAsideToBak(dir / "folder.avi"));
    EXPECT_EQ(test::EntryNames(dir.path()), (std::set<std::string>{"folder.avi"}));
}

TEST(MoveAsideToBakTest, AReadOnlyFolderIsNotReported) {
    if (test::RunningAsRoot()) {
        GTEST_SKIP() << "root may rename in a read-only folder";
    }
    test::TempDir dir;
    test::WriteTextFile(dir / "movie.avi", "old movie");
    ::chmod(dir.path().c_str(), 0555);

    // The read-only folder refuses the rename, so the call gives false and the file keeps its
    // name.
    EXPECT_FALSE(MoveAsideToBak(dir / "movie.avi"));
    EXPECT_EQ(ReadText(dir / "movie.avi"), "old movie");
}

}  // namespace
}  // namespace rw
