#include "core/frames/work_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "temp_dir.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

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
    std::optional<WorkFolder> first = WorkFolder::Create(documents());
    const WorkFolder second = WorkFolder::Create(documents());
    std::optional<WorkFolder> third = WorkFolder::Create(documents());
    EXPECT_EQ(first->path(), expected("zek"));
    EXPECT_EQ(second.path(), expected("zek-2"));
    EXPECT_EQ(third->path(), expected("zek-3"));

    first.reset();
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek"));
    // The temporary above let zek go again; zek-3 is still held.
    third.reset();
    const WorkFolder again = WorkFolder::Create(documents());
    EXPECT_EQ(again.path(), expected("zek"));
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-3"));
}

TEST_F(WorkFolderTest, MovingKeepsTheHold) {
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
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-2"));
}

TEST_F(WorkFolderTest, HoldEndsWithTheProcessEvenWithoutCleanUp) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const WorkFolder folder = WorkFolder::Create(documents());
        ::_exit(folder.path() == expected("zek") ? 0 : 1);  // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek"));
}

// A crashed run leaves its frames behind; the next run takes the folder and
// deletes nothing at start. A sub-folder is nothing of ours, so it makes the
// folder the user's.
TEST_F(WorkFolderTest, KeepsWhatIsAlreadyInTheFolder) {
    fs::create_directories(documents() / "zek");
    test::WriteTextFile(documents() / "zek" / "7.zek", "old frame");
    fs::create_directories(documents() / "zek-2" / "sub");
    test::WriteTextFile(documents() / "zek-2" / "7.zek", "old frame");
    test::WriteTextFile(documents() / "zek-2" / "sub" / "note", "x");

    const WorkFolder first = WorkFolder::Create(documents());
    EXPECT_EQ(first.path(), expected("zek"));
    EXPECT_EQ(fs::file_size(documents() / "zek" / "7.zek"), 9u);

    const WorkFolder second = WorkFolder::Create(documents());
    EXPECT_EQ(second.path(), expected("zek-3"));
    EXPECT_EQ(test::EntryNames(documents() / "zek-2"), (std::set<std::string>{"7.zek", "sub"}));
    EXPECT_TRUE(fs::exists(documents() / "zek-2" / "sub" / "note"));
}

TEST_F(WorkFolderTest, AFileInTheWayOfTheFolderIsLeftAloneAndTheNextNameTaken) {
    test::WriteTextFile(documents() / "zek", "somebody's file");
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-2"));
    EXPECT_TRUE(fs::is_regular_file(documents() / "zek"));
}

TEST_F(WorkFolderTest, FailsWhenDocumentsCannotHoldAFolder) {
    const fs::path notAFolder = documents() / "documents";
    test::WriteTextFile(notAFolder, "a file");
    try {
        WorkFolder::Create(notAFolder);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot create temporary directory");
    }
}

// Everything under `root`, links not followed: each path with its kind and,
// for files and links, what they hold.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            entries[name] = "folder";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = "file: " + std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

// Which folder Create takes for what is already in the documents folder. A
// folder not taken is left exactly as it was: nothing in the documents folder
// changes except the folder taken and the lock file in it.
TEST(WorkFolderRuleTest, TakesOnlyAFolderThatIsOurs) {
    using Setup = std::function<void(const fs::path& documents, std::optional<WorkFolder>& held)>;
    const auto files = [](std::vector<std::string> names) {
        return [names](const fs::path& documents, std::optional<WorkFolder>&) {
            fs::create_directories(documents / "zek");
            for (const auto& name : names) {
                test::WriteTextFile(documents / "zek" / name, "content of " + name);
            }
        };
    };
    struct Case {
        std::string name;
        Setup setup;
        const char* taken;
    };
    std::vector<Case> cases = {
        {"no documents folder yet", [](const fs::path&, std::optional<WorkFolder>&) {}, "zek"},
        {"empty", files({}), "zek"},
        {"ours after a crash",
         files({".reelwright.lock", "0.zek", "12.zek", "g0.zek", "g31.zek", ".12.zek.4711.part",
                ".g3.zek.4711.part", ".reelwright-Ab3dE9xY.part"}),
         "zek"},
        {"holding a user's file", files({"0.zek", "thesis.odt"}), "zek-2"},
        {"a sub-folder",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents / "zek" / "holiday");
         },
         "zek-2"},
        {"a sub-folder with a frame file's name",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents / "zek" / "3.zek");
         },
         "zek-2"},
        {"a file named zek in the way",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents);
             test::WriteTextFile(documents / "zek", "a user's file");
         },
         "zek-2"},
        {"a symbolic link named zek to an empty folder",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents / "elsewhere");
             fs::create_directory_symlink("elsewhere", documents / "zek");
         },
         "zek-2"},
        {"a dangling symbolic link named zek",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents);
             fs::create_symlink("nowhere", documents / "zek");
         },
         "zek-2"},
        {"a frame file that is a symbolic link",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents / "zek");
             test::WriteTextFile(documents / "thesis.odt", "a user's file");
             fs::create_symlink("../thesis.odt", documents / "zek" / "0.zek");
         },
         "zek-2"},
        {"a lock file that is a symbolic link",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents / "zek");
             test::WriteTextFile(documents / "thesis.odt", "a user's file");
             fs::create_symlink("../thesis.odt", documents / "zek" / ".reelwright.lock");
         },
         "zek-2"},
        {"locked by a running instance",
         [](const fs::path& documents, std::optional<WorkFolder>& held) {
             held.emplace(WorkFolder::Create(documents));
             test::WriteTextFile(held->path() / "0.zek", "its frame");
         },
         "zek-2"},
        {"neither zek nor zek-2 is ours",
         [](const fs::path& documents, std::optional<WorkFolder>&) {
             fs::create_directories(documents / "zek");
             test::WriteTextFile(documents / "zek" / "thesis.odt", "a user's file");
             test::WriteTextFile(documents / "zek-2", "a user's file");
         },
         "zek-3"},
    };
    // Names close to ours that are not: each makes the folder the user's.
    for (const char* name :
         {"12.zek.bak", "a1.zek", ".zek", "g.zek", "1g.zek", "12.ZEK", "12", "12.zek.part",
          ".12.zek.part", ".12.zek.47x1.part", ".notes.4711.part", "12.zek.4711.part",
          ".reelwright.lock.old", ".reelwright-Ab3d.part", ".reelwright-Ab3dE9x!.part"}) {
        cases.push_back({std::string("holding ") + name, files({name}), "zek-2"});
    }

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path documents = dir / "Documents";
        std::optional<WorkFolder> held;
        c.setup(documents, held);
        auto expected = Snapshot(dir.path());

        const WorkFolder folder = WorkFolder::Create(documents);
        EXPECT_EQ(folder.path(), documents / c.taken / "");
        const fs::path taken = fs::path("Documents") / c.taken;
        expected.emplace("Documents", "folder");
        expected.emplace(taken.string(), "folder");
        // emplace keeps the entry of a lock file left by a crash: it keeps what it held.
        expected.emplace((taken / ".reelwright.lock").string(), "file: ");
        EXPECT_EQ(Snapshot(dir.path()), expected);
    }
}

TEST_F(WorkFolderTest, GivesUpAfterZek100) {
    fs::create_directories(documents());
    test::WriteTextFile(documents() / "zek", "a user's file");
    for (int n = 2; n <= 100; ++n) {
        test::WriteTextFile(documents() / ("zek-" + std::to_string(n)), "a user's file");
    }
    try {
        WorkFolder::Create(documents());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot create temporary directory");
    }
    EXPECT_FALSE(fs::exists(documents() / "zek-101"));

    fs::remove(documents() / "zek-100");
    EXPECT_EQ(WorkFolder::Create(documents()).path(), expected("zek-100"));
}

// At close only what a run of ours makes goes; the folder goes with it only
// when nothing else is left in it. Whatever the user put there stays, even
// under a name like ours when it is no plain file.
TEST(WorkFolderRuleTest, AtCloseDeletesOnlyOurFiles) {
    const struct {
        const char* what;
        std::vector<std::string> entries;  // ending in '/': a folder; "name>target": a link
        std::set<std::string> left;        // none: the folder is gone
    } cases[] = {
        {"nothing but ours",
         {"0.zek", "12.zek", "g3.zek", ".12.zek.4711.part", ".g3.zek.99.part",
          ".reelwright-Ab3dE9xY.part"},
         {}},
        {"a picture the user saved here", {"0.zek", "g1.zek", "holiday.jpg"}, {"holiday.jpg"}},
        {"a sub-folder", {"0.zek", "sub/", "sub/0.zek"}, {"sub"}},
        {"a sub-folder named like a frame file", {"3.zek/"}, {"3.zek"}},
        {"a link named like a frame file", {"0.zek>../outside.txt"}, {"0.zek"}},
        {"names close to ours",
         {"1.zek", "12.zek.bak", "a1.zek", ".12.zek.part", "12.ZEK", ".reelwright.lock.old"},
         {"12.zek.bak", "a1.zek", ".12.zek.part", "12.ZEK", ".reelwright.lock.old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::WriteTextFile(dir / "outside.txt", "the user's");
        WorkFolder folder = WorkFolder::Create(dir.path());
        const fs::path zek = dir / "zek";
        for (const std::string& entry : c.entries) {
            if (entry.ends_with('/')) {
                fs::create_directories(zek / entry);
            } else if (const auto arrow = entry.find('>'); arrow != std::string::npos) {
                fs::create_symlink(entry.substr(arrow + 1), zek / entry.substr(0, arrow));
            } else {
                test::WriteTextFile(zek / entry, entry);
            }
        }
        int beeps = 0;
        std::vector<std::string> messages;
        folder.DeleteOwnFiles(
            {[&] { ++beeps; }, [&](const std::string& m) { messages.push_back(m); }});
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(messages.empty());
        if (c.left.empty()) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(zek)));
        } else {
            EXPECT_EQ(test::EntryNames(zek), c.left);
        }
        EXPECT_EQ(test::EntryNames(dir.path()).count("outside.txt"), 1u);
        if (fs::is_directory(zek / "sub")) {
            EXPECT_EQ(test::EntryNames(zek / "sub"), std::set<std::string>{"0.zek"});
        }
    }
}

// The lock goes with our files: zek can be had again while `folder` lives,
// and a second DeleteOwnFiles leaves the new holder's folder alone.
TEST_F(WorkFolderTest, AfterDeletingItsFilesTheFolderIsNoLongerHeld) {
    WorkFolder folder = WorkFolder::Create(documents());
    const fs::path zek = documents() / "zek";
    test::WriteTextFile(zek / "0.zek", "frame");
    folder.DeleteOwnFiles({});
    EXPECT_FALSE(fs::exists(zek));

    const WorkFolder next = WorkFolder::Create(documents());
    EXPECT_EQ(next.path(), expected("zek"));
    test::WriteTextFile(zek / "0.zek", "the next run's frame");
    int beeps = 0;
    folder.DeleteOwnFiles({[&] { ++beeps; }, {}});
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(test::EntryNames(zek), (std::set<std::string>{".reelwright.lock", "0.zek"}));
}

// A crashed run left captured frames, GIF frames and temporaries. The
// captured frames are offered in the order they were taken; the rest cannot
// be taken back and goes either way, the frames too when they are declined.
TEST(WorkFolderRuleTest, FramesLeftBehindAreOfferedAndTheRestCleared) {
    const std::set<std::string> frames = {"0.zek", "2.zek", "007.zek", "10.zek"};
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "restored" : "declined");
        test::TempDir dir;
        fs::create_directories(dir / "zek");
        for (const char* name : {"0.zek", "10.zek", "2.zek", "007.zek", "99999999999.zek", "g0.zek",
                                 "g5.zek", ".3.zek.4711.part", ".reelwright.lock"}) {
            test::WriteTextFile(dir / "zek" / name, name);
        }
        WorkFolder folder = WorkFolder::Create(dir.path());
        ASSERT_EQ(folder.path(), dir / "zek" / "");
        EXPECT_EQ(folder.FramesLeftBehind(), (std::vector<std::string>{"0", "2", "007", "10"}));

        folder.RemoveLeftovers(keep);
        std::set<std::string> left = {".reelwright.lock"};
        if (keep) {
            left.insert(frames.begin(), frames.end());
        }
        EXPECT_EQ(test::EntryNames(dir / "zek"), left);
        EXPECT_EQ(folder.FramesLeftBehind().size(), keep ? 4u : 0u);
    }
}

}  // namespace
}  // namespace rw
