// Every seed of fuzz/corpus/<target>/ through its fuzz entry, so the inputs
// that once broke a reader stay read or refused in every build.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace rw::fuzz {
namespace {

// A fuzz target: its corpus folder name and the entry that takes each seed's bytes.
struct Target {
    const char* name;
    void (*entry)(Bytes);
};

const Target kTargets[] = {
    {"bmp", FuzzBmp},
    {"pcx", FuzzPcx},
    {"tga", FuzzTga},
    {"wbmp", FuzzWbmp},
    {"ico", FuzzIco},
    {"jpeg", FuzzJpeg},
    {"png", FuzzPng},
    {"tiff", FuzzTiff},
    {"gif", FuzzGif},
    {"gif-animation", FuzzGifAnimation},
    {"frame-file", FuzzFrameFile},
    {"avi-header", FuzzAviHeader},
    {"video", FuzzVideo},
    {"time", FuzzTime},
};

// Lets googletest print a Target by its name in failure messages instead of as raw bytes.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

class SeedCorpus : public testing::TestWithParam<Target> {};

TEST_P(SeedCorpus, EverySeedIsReadOrRefused) {
    const std::filesystem::path folder =
        std::filesystem::path(RW_FUZZ_CORPUS_DIR) / GetParam().name;
    // A missing folder stops this target's test, so a target without a corpus fails instead of
    // passing with nothing read.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the whole file as bytes, the same form the fuzzer hands to the entry.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(entry.path().filename().string());
        // Refusals are caught inside the entry, so only an escaping exception such as
        // BrokenInvariant fails here.
        EXPECT_NO_THROW(GetParam().entry(bytes));
        ++seeds;
    }
    // An empty folder also fails, so a corpus cannot silently lose its seeds.
    EXPECT_GT(seeds, 0) << "no seeds in " << folder;
}

// Test names come from the target names with '-' turned into '_', since googletest allows only
// letters, digits and underscores; "gif-animation" becomes gif_animation.
INSTANTIATE_TEST_SUITE_P(Fuzz, SeedCorpus, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace rw::fuzz
