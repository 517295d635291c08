/*
 * Checks the recent-file list rules. AddRecentFile puts a path first, drops its earlier entry and
 * keeps eight paths by default. TidyRecentFiles cleans a stored list through an existence check
 * passed in by the caller.
 */
#include "core/rules/recent_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace rw {
namespace {

using List = std::vector<std::string>;

TEST(RecentFilesTest, AddingPutsTheFileFirstOnceAndKeepsTheNewest) {
    // A full list at the default size, so a ninth path pushes out "/8", the oldest.
    const List eight = {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"};
    const struct {
        const char* name;
        List before;
        std::string path;
        List after;
    } cases[] = {
        {"into an empty list", {}, "/v/a.avi", {"/v/a.avi"}},
        {"a new file goes first", {"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
        {"a listed file moves to the front", {"/a", "/b", "/c"}, "/c", {"/c", "/a", "/b"}},
        {"the newest again changes nothing", {"/a", "/b"}, "/a", {"/a", "/b"}},
        {"the ninth pushes out the oldest",
         eight,
         "/9",
         {"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
        {"a listed file in a full list keeps the rest",
         eight,
         "/8",
         {"/8", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
        {"names differing in case are different files", {"/a.avi"}, "/A.avi", {"/A.avi", "/a.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddRecentFile(c.before, c.path), c.after);
    }
    // The third argument sets the limit; with 2, only the new path and the newest old one remain.
    EXPECT_EQ(AddRecentFile({"/a", "/b", "/c"}, "/d", 2), (List{"/d", "/a"}));
}

// Tidying keeps the first occurrence of a repeated path and drops empty strings and missing files.
// It stops after eight kept paths, counting only paths that exist.
TEST(RecentFilesTest, TidyingDropsMissingEmptyAndRepeatedEntriesInOrder) {
    const std::set<std::string> onDisk = {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"};
    // The existence check is a lambda over this set, so tidying is tested without touching the
    // disk.
    const auto exists = [&](const std::string& path) { return onDisk.contains(path); };
    const struct {
        const char* name;
        List stored;
        List kept;
    } cases[] = {
        {"nothing stored", {}, {}},
        {"all there", {"/c", "/a", "/b"}, {"/c", "/a", "/b"}},
        {"a deleted file goes", {"/a", "/gone", "/b"}, {"/a", "/b"}},
        {"every file gone", {"/x", "/y"}, {}},
        {"empty values and repeats go", {"", "/b", "/a", "/b", ""}, {"/b", "/a"}},
        {"more than eight keep the first eight that exist",
         {"/a", "/gone", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"},
         {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TidyRecentFiles(c.stored, exists), c.kept);
    }
}

}  // namespace
}  // namespace rw
