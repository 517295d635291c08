#include "core/codecs/avi_index_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace rw {
namespace {

std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

std::string Chunk(const std::string& tag, const std::string& body) {
    return tag + Le32(static_cast<std::uint32_t>(body.size())) + body +
           (body.size() % 2 != 0 ? std::string(1, '\0') : std::string());
}

std::string List(const std::string& type, const std::string& body) {
    return Chunk("LIST", type + body);
}

struct Entry {
    std::string tag;
    std::uint32_t offset;
    std::uint32_t size;
};

// A small AVI file: a main header with `flags`, three data chunks (a video
// frame of 10 bytes, a sound chunk of 4, an empty video frame) and an index
// of `entries`, none when empty. The chunks are at 4, 22 and 34 from 'movi'.
std::string SmallAvi(const std::vector<Entry>& entries, std::uint32_t flags = 0) {
    std::string avih(56, '\0');
    avih.replace(12, 4, Le32(flags));
    std::string body = "AVI " + List("hdrl", Chunk("avih", avih)) +
                       List("movi", Chunk("00dc", std::string(10, 'v')) +
                                        Chunk("01wb", std::string(4, 'a')) + Chunk("00dc", ""));
    if (!entries.empty()) {
        std::string index;
        for (const Entry& entry : entries) {
            index += entry.tag + Le32(0x10) + Le32(entry.offset) + Le32(entry.size);
        }
        body += Chunk("idx1", index);
    }
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

// Where 'movi' is in SmallAvi: after the RIFF head, the header list and its
// main header, and the data list's head.
constexpr std::uint32_t kMovi = 12 + 12 + 8 + 56 + 8;

TEST(AviIndexCheckTest, HoldsEachEntryAgainstTheChunkItPointsAt) {
    const std::vector<Entry> good = {{"00dc", 4, 10}, {"01wb", 22, 4}, {"00dc", 34, 0}};
    auto with = [&good](std::size_t i, Entry entry) {
        std::vector<Entry> entries = good;
        entries[i] = entry;
        return entries;
    };
    const struct {
        const char* what;
        std::vector<Entry> entries;
        bool agrees;
    } cases[] = {
        {"offsets from 'movi'", good, true},
        {"offsets from the file's start",
         {{"00dc", kMovi + 4, 10}, {"01wb", kMovi + 22, 4}, {"00dc", kMovi + 34, 0}},
         true},
        {"no index", {}, true},
        {"an offset past the data", with(1, {"01wb", 0xFFFFFF, 4}), false},
        {"a chunk of another stream", with(1, {"01wb", 4, 10}), false},
        {"a chunk of another size", with(0, {"00dc", 4, 12}), false},
        {"the place of the stream's chunk before", with(2, {"00dc", 4, 0}), false},
        {"the middle of a chunk", with(1, {"01wb", 26, 4}), false},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = SmallAvi(c.entries);
        std::ofstream(dir / "movie.avi", std::ios::binary | std::ios::trunc) << bytes;
        const AviIndexCheck check = CheckAviIndex(dir / "movie.avi");
        EXPECT_EQ(check.agrees, c.agrees);
        if (c.entries.empty()) {
            EXPECT_TRUE(check.indexedBytes.empty());
            EXPECT_TRUE(check.withoutIndex.empty());
            continue;
        }
        // Hiding the index shows its tag as JUNK.
        ASSERT_EQ(check.withoutIndex.size(), 1u);
        EXPECT_EQ(bytes.substr(check.withoutIndex[0].at, 4), "idx1");
        EXPECT_EQ(
            std::string(check.withoutIndex[0].bytes.begin(), check.withoutIndex[0].bytes.end()),
            "JUNK");
        EXPECT_EQ(
            check.indexedBytes,
            (std::vector<std::uint64_t>{c.entries[0].size + c.entries[2].size, c.entries[1].size}));
    }
}

// A file whose header says it must be read by its index reads without one
// only with that flag cleared; the other flags stay.
TEST(AviIndexCheckTest, HidingTheIndexClearsTheMustUseIndexFlag) {
    test::TempDir dir;
    const std::string bytes = SmallAvi({{"00dc", 4, 10}, {"01wb", 22, 4}, {"00dc", 34, 0}}, 0x130);
    std::ofstream(dir / "movie.avi", std::ios::binary) << bytes;
    const AviIndexCheck check = CheckAviIndex(dir / "movie.avi");
    ASSERT_EQ(check.withoutIndex.size(), 2u);
    EXPECT_EQ(bytes.substr(check.withoutIndex[1].at, 4), Le32(0x130));
    EXPECT_EQ(std::string(check.withoutIndex[1].bytes.begin(), check.withoutIndex[1].bytes.end()),
              Le32(0x110));
}

}  // namespace
}  // namespace rw
