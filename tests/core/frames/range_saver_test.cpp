/*
 * Tests RangeSaver, which takes frames with their media positions through submit and writes each
 * to a file named by prefix, time stamp and extension, reporting progress through written and
 * diskFull. The disk-space cases show that it asks a FreeSpaceSource about the target folder once
 * per written file. The tests inject lambdas that give fixed answers, record the folder asked or
 * block until released. The cases cover the format chosen by extension, save parameters and
 * resolution, running short of disk, a failed write being rethrown, unwritable folders, unknown
 * extensions, stop, and writing out the queue on destruction.
 */
#include "core/frames/range_saver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/format_parameters.h"
#include "core/codecs/image_readers.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// 2^40 bytes, far above the 2,000,000-byte minimum the disk-full cases test against, so Plenty
// never stops a save.
constexpr std::uint64_t kPlenty = 1ull << 40;

FreeSpaceSource Plenty() {
    return [](const fs::path&) { return std::optional<std::uint64_t>(kPlenty); };
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a 32-bit little-endian value; the top byte is cast first so that shifting it by 24 cannot
// overflow int when its high bit is set.
std::uint32_t LittleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Positions of 0.5 s, 1.25 s and 62.04 s.
constexpr std::int64_t kPositions[] = {5'000'000, 12'500'000, 620'400'000};
// Positions are in 100 ns units and stamps read hours.minutes.seconds,hundredths: 620,400,000 is
// 62.04 s, that is 0 h, 1 min, 2 s and 4 hundredths.
const char* const kStamps[] = {"[0.00.00,50]", "[0.00.01,25]", "[0.01.02,04]"};

TEST(RangeSaverTest, WritesEachFrameNamedByItsPositionInTheFormatOfTheExtension) {
    const struct {
        const char* ext;
        bool lossless;
    } cases[] = {{".bmp", true}, {".png", true}, {".tga", true}, {".JPG", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        test::TempDir dir;
        std::vector<Image> frames;
        {
            // The block destroys the saver before the folder is listed and read back.
            RangeSaver saver({dir.path(), "shot", c.ext}, 96, Plenty(), 1);
            for (int i = 0; i < 3; ++i) {
                frames.push_back(test::PatternImage(40 + i, 30, i * 50));
                saver.submit(frames.back(), kPositions[i]);
            }
            saver.finish();
            EXPECT_EQ(saver.written(), 3u);
            EXPECT_FALSE(saver.diskFull());
        }
        std::set<std::string> expected;
        for (const char* stamp : kStamps) {
            expected.insert(std::string("shot") + stamp + c.ext);
        }
        ASSERT_EQ(test::EntryNames(dir.path()), expected);
        for (int i = 0; i < 3; ++i) {
            const Image read = ReadImageFile(dir / (std::string("shot") + kStamps[i] + c.ext));
            ASSERT_EQ(read.width(), frames[i].width());
            ASSERT_EQ(read.height(), frames[i].height());
            if (c.lossless) {
                EXPECT_TRUE(read == frames[i]) << "frame " << i;
            } else {
                // A JPEG is near: the mean of a corner block shows a swapped frame.
                const test::Bgr expectedPixel = test::PixelAt(frames[i], 20, 15);
                const test::Bgr readPixel = test::PixelAt(read, 20, 15);
                EXPECT_NEAR(readPixel.green, expectedPixel.green, 48) << "frame " << i;
            }
        }
    }
}

TEST(RangeSaverTest, WritesWithTheParametersAndResolutionGiven) {
    test::TempDir dir;
    SaveParams params = DefaultSaveParams(OutputFormat::BMP);
    const FormatParameter* colours = FindParameter(OutputFormat::BMP, "colors");
    ASSERT_NE(colours, nullptr);
    // FormatParameter::set takes a choice's index, not its text, so the "256" choice is found by
    // position first.
    for (std::size_t i = 0; i < colours->choices.size(); ++i) {
        if (colours->choices[i].option == "256") {
            colours->set(params, static_cast<int>(i));
        }
    }
    {
        RangeSaver byDefault({dir.path(), "default", ".bmp"}, 96, Plenty());
        // The given saver writes 8-bit colour at 300 dpi, while byDefault uses the default BMP
        // parameters at 96 dpi.
        RangeSaver given({dir.path(), "given", ".bmp"}, 300, Plenty(), 4, params);
        byDefault.submit(test::PatternImage(16, 8), 0);
        given.submit(test::PatternImage(16, 8), 0);
        byDefault.finish();
        given.finish();
    }
    const auto defaultBytes = ReadAll(dir / "default[0.00.00,00].bmp");
    const auto givenBytes = ReadAll(dir / "given[0.00.00,00].bmp");
    ASSERT_GE(defaultBytes.size(), 54u);
    ASSERT_GE(givenBytes.size(), 54u);
    EXPECT_EQ(defaultBytes[28], 24);  // bits per pixel
    EXPECT_EQ(givenBytes[28], 8);
    // 96 dpi over 0.0254 m per inch is 3779.5, stored as 3780; 300 dpi gives 11811.02, stored as
    // 11811.
    EXPECT_EQ(LittleEndian32(defaultBytes, 38), 3780u);  // pixels per metre: 96 dpi
    EXPECT_EQ(LittleEndian32(givenBytes, 38), 11811u);   // 300 dpi
}

TEST(RangeSaverTest, StopsAfterTheFileThatLeftTheDiskShort) {
    const struct {
        const char* what;
        std::vector<std::optional<std::uint64_t>> free;  // answers in turn, the last repeated
        std::size_t written;
    } cases[] = {
        {"short from the start", {1'999'999}, 1},
        {"free space unreadable", {std::nullopt}, 1},
        {"short after the third file", {kPlenty, kPlenty, 1'000}, 3},
        {"just enough throughout", {2'000'000}, 6},
    };
    // The saver stops after the file whose answer is below the minimum or missing. The third case
    // therefore writes 3 files, and 2,000,000 is enough for all 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        std::atomic<std::size_t> asked = 0;
        std::vector<fs::path> folders;
        const FreeSpaceSource source = [&](const fs::path& folder) {
            folders.push_back(folder);  // the worker alone calls it
            const std::size_t turn = asked++;
            // Turns past the end of the list reuse its last answer.
            return c.free[std::min(turn, c.free.size() - 1)];
        };
        RangeSaver saver({dir.path(), "f", ".bmp"}, 96, source, 2);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NO_THROW(saver.submit(test::PatternImage(8, 8, i), i * 10'000'000));
        }
        saver.finish();
        EXPECT_EQ(saver.written(), c.written);
        EXPECT_EQ(saver.diskFull(), c.written < 6);
        EXPECT_EQ(asked, c.written);
        EXPECT_EQ(folders, std::vector<fs::path>(c.written, dir.path()));
        // The first files, in order; nothing after them.
        std::set<std::string> expected;
        for (std::size_t i = 0; i < c.written; ++i) {
            // Positions are i times 10,000,000, that is i seconds, so the files are stamped 0 to 5
            // seconds.
            expected.insert("f[0.00.0" + std::to_string(i) + ",00].bmp");
        }
        EXPECT_EQ(test::EntryNames(dir.path()), expected);
        // Once short, frames submitted later are dropped too.
        EXPECT_NO_THROW(saver.submit(test::PatternImage(8, 8), 90'000'000));
        saver.finish();
        // finish may be followed by another submit and finish: a saver that never ran short writes
        // the extra frame, and a full one drops it without throwing.
        EXPECT_EQ(saver.written(), c.written + (saver.diskFull() ? 0 : 1));
    }
}

TEST(RangeSaverTest, FailedWriteIsRethrownAndLaterFramesAreDropped) {
    test::TempDir dir;
    // A non-empty folder where the second file should go: its write cannot
    // replace it.
    const RangeSaveTarget target{dir.path(), "f", ".png"};
    // Position 20,000,000 is 2 s, the name the second frame submitted below will get.
    const fs::path blocked = RangeFileName(target, 20'000'000);
    fs::create_directory(blocked);
    test::WriteTextFile(blocked / "keep.txt", "x");

    RangeSaver saver(target, 96, Plenty(), 1);
    bool thrown = false;
    // Frames go to 1, 2, 3 and 4 seconds: the first file is written and the second meets the
    // blocking folder.
    for (int i = 1; i <= 4; ++i) {
        try {
            saver.submit(test::PatternImage(8, 8, i), i * 10'000'000);
        } catch (const Error&) {
            thrown = true;  // when the worker failed before this frame came
        }
    }
    // The failure reaches the caller either from a later submit or from finish, depending on when
    // the worker hits it, so either path counts as reported.
    try {
        saver.finish();
        EXPECT_TRUE(thrown) << "the failed write was not reported";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write the file"), std::string::npos)
            << e.what();
    }
    // The error sticks: each later submit and finish throws again, and nothing after the first
    // file gets written.
    EXPECT_THROW(saver.submit(test::PatternImage(8, 8), 90'000'000), Error);
    EXPECT_THROW(saver.finish(), Error);
    EXPECT_EQ(saver.written(), 1u);
    EXPECT_EQ(test::EntryNames(dir.path()),
              (std::set<std::string>{"f[0.00.01,00].png", blocked.filename().string()}));
}

TEST(RangeSaverTest, UnwritableFolderIsReportedAndNothingIsWritten) {
    test::TempDir dir;
    fs::create_directory(dir / "read-only");
    ::chmod((dir / "read-only").c_str(), 0555);
    struct {
        const char* what;
        fs::path folder;
    } cases[] = {{"a missing folder", dir / "missing"}, {"a read-only folder", dir / "read-only"}};
    for (const auto& c : cases) {
        if (c.folder.filename() == "read-only" && test::RunningAsRoot()) {
            continue;  // root writes anywhere
        }
        SCOPED_TRACE(c.what);
        RangeSaver saver({c.folder, "f", ".jpg"}, 96, Plenty());
        try {
            saver.submit(test::PatternImage(8, 8), 0);
            saver.finish();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The message must name the folder that could not be written.
            EXPECT_NE(std::string(e.what()).find(c.folder.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(saver.written(), 0u);
        EXPECT_TRUE(test::EntryNames(c.folder).empty());
    }
}

TEST(RangeSaverTest, ExtensionNamingNoFormatWritesNothingAndIsNoError) {
    for (const char* ext : {".xyz", ""}) {
        SCOPED_TRACE(ext);
        test::TempDir dir;
        bool asked = false;
        // The source records whether it was asked, to show that an extension without a format
        // writes no file and makes no disk check.
        RangeSaver saver({dir.path(), "f", ext}, 96, [&](const fs::path&) {
            asked = true;
            return std::optional<std::uint64_t>(kPlenty);
        });
        for (int i = 0; i < 5; ++i) {
            EXPECT_NO_THROW(saver.submit(test::PatternImage(8, 8), i * 10'000'000));
        }
        EXPECT_NO_THROW(saver.finish());
        EXPECT_EQ(saver.written(), 0u);
        EXPECT_FALSE(saver.diskFull());
        EXPECT_FALSE(asked);
        EXPECT_TRUE(test::EntryNames(dir.path()).empty());
    }
}

// Stop comes while the first file is being written (its disk check waits for
// it), with the second frame encoded and four more queued: the first file is
// completed and nothing after it is written, also for frames submitted later.
TEST(RangeSaverTest, StopCompletesTheFileBeingWrittenAndDropsTheRest) {
    test::TempDir dir;
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool stopped = false;
    // The source marks that the worker has reached the disk check for the first file, then holds
    // the worker there until the test sets stopped.
    const FreeSpaceSource source = [&](const fs::path&) {
        std::unique_lock lock(mutex);
        writing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopped; });
        return std::optional<std::uint64_t>(kPlenty);
    };
    RangeSaver saver({dir.path(), "f", ".bmp"}, 96, source, 4);
    for (int i = 0; i < 6; ++i) {
        saver.submit(test::PatternImage(64, 64, i), i * 10'000'000);
    }
    {
        std::unique_lock lock(mutex);
        // Waiting for writing makes stop land while the first file is in progress; stopped is set
        // under the lock so the source's wait sees it.
        changed.wait(lock, [&] { return writing; });
        saver.stop();
        stopped = true;
    }
    changed.notify_all();
    // A frame submitted after stop neither throws nor gets written.
    EXPECT_NO_THROW(saver.submit(test::PatternImage(64, 64), 90'000'000));
    EXPECT_NO_THROW(saver.finish());
    EXPECT_EQ(saver.written(), 1u);
    EXPECT_FALSE(saver.diskFull());
    EXPECT_EQ(test::EntryNames(dir.path()), std::set<std::string>{"f[0.00.00,00].bmp"});
    EXPECT_EQ(ReadImageFile(dir / "f[0.00.00,00].bmp"), test::PatternImage(64, 64, 0));
}

TEST(RangeSaverTest, DestructorWritesWhatWasQueued) {
    test::TempDir dir;
    {
        RangeSaver saver({dir.path(), "f", ".bmp"}, 96, Plenty(), 8);
        // There is no finish call: the destructor alone must write all five queued frames.
        for (int i = 0; i < 5; ++i) {
            saver.submit(test::PatternImage(64, 64, i), i * 10'000'000);
        }
    }
    EXPECT_EQ(test::EntryNames(dir.path()).size(), 5u);
}

}  // namespace
}  // namespace rw
