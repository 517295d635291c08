/*
 * Checks WriteFileAtomically, which gives a writer callback a temporary path and puts that file in
 * place of the target only after the writer returns. Each test starts from a folder holding 0.zek
 * with "old" and ends by listing the folder's entries, so a temporary left behind shows up as an
 * extra name. The cases cover a normal replacement, a writer that throws and a rename that fails.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/error.h"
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

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override { test::WriteTextFile(target_, "old"); }

    // dir_ is declared before target_, so it is built first and target_ can be derived from it.
    test::TempDir dir_;
    const fs::path target_ = dir_ / "0.zek";
};

TEST_F(AtomicFileTest, ReplacesTheFileThroughATemporaryBesideIt) {
    fs::path used;
    WriteFileAtomically(target_, [&](const fs::path& temporary) {
        used = temporary;
        // The temporary does not exist yet when the writer runs, so the writer is the one that
        // creates it.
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
    // A local exception type shows that the writer's own exception comes out unchanged, not
    // wrapped in Error.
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
    // A non-empty folder at the target makes the rename onto it fail even though the writer
    // succeeds.
    fs::create_directory(taken);
    test::WriteTextFile(taken / "inside", "x");
    try {
        WriteFileAtomically(
            taken, [](const fs::path& temporary) { test::WriteTextFile(temporary, "new"); });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(taken.string()), std::string::npos) << e.what();
    }
    // Only the two original names remain: the temporary is gone and the folder keeps its content.
    EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"0.zek", "1.zek"}));
    EXPECT_EQ(test::EntryNames(taken), std::set<std::string>{"inside"});
}

}  // namespace
}  // namespace rw
