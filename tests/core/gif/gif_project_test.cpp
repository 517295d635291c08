/*
 * Tests GifProject, which keeps a list of frames (an id and offsets), a global canvas size, a
 * background and a frame delay, with each frame's image in a g<id>.zek file in its folder. The
 * tests cover editing the list, the rules for the canvas size, and composing a frame on the
 * background. They also cover moving frames to and from a FrameStore of captured frames, and
 * opening GIF files that are damaged, short of disk space or stopped by a throwing progress
 * callback. Tagged images carry a value in their blue channel, so tags() can read back the order
 * of frames from their files.
 */
#include "core/gif/gif_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/frames/frame_store.h"
#include "temp_dir.h"
#include "test_gif.h"
#include "test_image.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using test::Bgr;
using test::PixelAt;

// Cases that need a fresh project each time build their own in a separate TempDir, so state does
// not carry over between them.
class GifProjectTest : public testing::Test {
protected:
    test::TempDir dir;
    GifProject project{dir.path()};

    // A picture whose top-left pixel tells which one it is.
    static Image Tagged(int tag, int width = 4, int height = 3) {
        Image image(width, height);
        // The tag goes in the first fill channel, which tagAt reads back as blue, so a tag must
        // fit in a byte.
        image.fill(static_cast<std::uint8_t>(tag), 0, 0);
        return image;
    }
    int tagAt(int position) const { return PixelAt(project.frameImage(position), 0, 0).blue; }
    std::vector<int> tags() const {
        std::vector<int> result;
        for (int p = 0; p < project.count(); ++p) {
            result.push_back(tagAt(p));
        }
        return result;
    }
    // Frame ids, which name the files, in list order.
    std::vector<int> ids() const {
        std::vector<int> result;
        for (const GifFrame& f : project.frames()) {
            result.push_back(f.id);
        }
        return result;
    }
};

TEST_F(GifProjectTest, FramesLiveInGFilesUnderIdsThatAreNeverReused) {
    project.appendFrame(Tagged(10), 100);
    project.appendFrame(Tagged(11), 100);
    EXPECT_EQ(project.frameFile(0), dir / "g0.zek");
    EXPECT_EQ(project.frameFile(1), dir / "g1.zek");
    EXPECT_EQ(ReadFrameFile(dir / "g1.zek").image, Tagged(11));
    // Labels count from one.
    EXPECT_EQ(GifProject::Label(0), "Image 1");
    EXPECT_EQ(GifProject::Label(13), "Image 14");

    // Removing a frame deletes its file at once.
    project.remove(0);
    EXPECT_FALSE(fs::exists(dir / "g0.zek"));
    project.removeAll();
    EXPECT_FALSE(fs::exists(dir / "g1.zek"));
    // removeAll also puts the global size back to 0.
    EXPECT_EQ(project.globalWidth(), 0);
    project.appendFrame(Tagged(12), 100);
    // Ids keep counting after removeAll: the next frame gets id 2, not 0, and the counter then
    // stands at 3.
    EXPECT_EQ(ids(), std::vector<int>{2});
    EXPECT_EQ(project.GifIdCounter(), 3);
    // Only one frame is left, so position 1 is out of range.
    EXPECT_THROW(project.frame(1), Error);
}

TEST_F(GifProjectTest, InsertionMovingAndRemovalKeepFramesInTheirPlaces) {
    for (int tag = 0; tag < 5; ++tag) {
        project.appendFrame(Tagged(tag), 100);
    }
    // Adding before position 2 pushes the old 2 to 4 down by one.
    project.addImage(2, Tagged(50), 100);
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 50, 2, 3, 4}));
    // Each move returns the new position. Trace: moveUp(2) turns [0,1,50,2,3,4] into
    // [0,50,1,2,3,4], and moveDown(3) swaps to [0,50,1,3,2,4]. Moves at either end return the same
    // position and change nothing.
    EXPECT_EQ(project.moveUp(2), 1);
    EXPECT_EQ(project.moveUp(0), 0);
    EXPECT_EQ(project.moveDown(5), 5);
    EXPECT_EQ(project.moveDown(3), 4);
    EXPECT_EQ(tags(), (std::vector<int>{0, 50, 1, 3, 2, 4}));
    project.remove(1);
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 3, 2, 4}));

    project.setOffset(2, -5, 7);
    EXPECT_TRUE(project.replaceImage(2, Tagged(77), 100));
    // The frame at position 2 has id 3 (ids [0,1,3,2,4] after the moves and the removal). After
    // replaceImage it equals GifFrame{3, 0, 0}, so the offsets set just before are gone.
    EXPECT_EQ(project.frame(2), (GifFrame{3, 0, 0}));
    EXPECT_EQ(tagAt(2), 77);
    fs::remove(project.frameFile(3));
    // replaceImage returns false when the frame's file is missing, and it does not create the
    // file.
    EXPECT_FALSE(project.replaceImage(3, Tagged(78), 100));
    EXPECT_FALSE(fs::exists(project.frameFile(3)));
}

TEST_F(GifProjectTest, GlobalSizeRules) {
    struct Case {
        const char* name;
        std::function<void(GifProject&)> steps;
        int width;
        int height;
    };
    const Case cases[] = {
        {"first added image sets, later ones do not",
         [](GifProject& p) {
             // The first added image sets the size even over an earlier setGlobalSize: 640 x 480
             // becomes 30 x 20. The later 800 x 600 image changes nothing.
             p.setGlobalSize(640, 480);
             p.addImage(0, Tagged(1, 30, 20), 100);
             p.addImage(0, Tagged(2, 800, 600), 100);
         },
         30, 20},
        {"empty image on an empty project is 100 x 100",
         [](GifProject& p) { p.addEmptyImage(0, 100); }, 100, 100},
        {"growing takes the larger side of each",
         [](GifProject& p) {
             p.setGlobalSize(640, 480);
             // Each side grows on its own: 640 x 480 grown by 720 x 400 gives 720 x 480.
             p.growGlobalSize(720, 400);
         },
         720, 480},
        {"removing all resets it",
         [](GifProject& p) {
             p.addEmptyImage(0, 100);
             p.removeAll();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        GifProject p(folder.path());
        c.steps(p);
        EXPECT_EQ(p.globalWidth(), c.width);
        EXPECT_EQ(p.globalHeight(), c.height);
    }
}

TEST_F(GifProjectTest, EmptyImageIsTheBackgroundAtTheGlobalSize) {
    // setBackground takes red, green, blue, while PixelAt gives blue, green, red, so the same
    // colour reads back reversed.
    project.setBackground(Rgb{200, 100, 50});
    project.addEmptyImage(0, 100);
    const Image blank = project.frameImage(0);
    ASSERT_EQ(blank.width(), 100);
    EXPECT_EQ(PixelAt(blank, 99, 99), (Bgr{50, 100, 200}));

    // A canvas of no size cannot be a frame: the user is told to set it.
    project.setGlobalSize(0, 50);
    EXPECT_THROW(
        {
            try {
                project.addEmptyImage(0, 100);
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(),
                             "The global size is 0 x 50: set the width and height of the "
                             "animation first.");
                throw;
            }
        },
        Error);
    // The refused add leaves the frame list unchanged.
    EXPECT_EQ(project.count(), 1);
}

TEST_F(GifProjectTest, FrameDelayTextIsANumberOrTheDefault) {
    EXPECT_EQ(GifProject::FrameDelayOfText("70"), 70);
    // The range is not checked here: 12000 comes back as it is. Any text that is not only digits
    // gives the default.
    EXPECT_EQ(GifProject::FrameDelayOfText("12000"), 12000);
    EXPECT_EQ(GifProject::FrameDelayOfText("abc"), kGifDefaultFrameDelay);
    EXPECT_EQ(GifProject::FrameDelayOfText(""), kGifDefaultFrameDelay);
    EXPECT_EQ(GifProject::FrameDelayOfText("40ms"), kGifDefaultFrameDelay);
}

TEST_F(GifProjectTest, ComposeDrawsTheFrameAtItsOffsetsOnTheBackground) {
    project.setBackground(Rgb{255, 255, 255});
    Image picture(30, 10);
    for (int x = 0; x < 30; ++x) {
        test::SetPixel(picture, x, 0, Bgr{static_cast<std::uint8_t>(x), 1, 2});
    }
    project.appendFrame(picture, 100);
    project.setGlobalSize(40, 12);
    // The 30-wide picture at x = -20 on a 40-wide canvas puts picture columns 20..29 at canvas
    // columns 0..9, on row 2 only.
    project.setOffset(0, -20, 2);
    const Image canvas = project.ComposeFrame(0);
    ASSERT_EQ(canvas.width(), 40);
    ASSERT_EQ(canvas.height(), 12);
    // 20 columns are cut off on the left.
    EXPECT_EQ(PixelAt(canvas, 0, 2), (Bgr{20, 1, 2}));
    EXPECT_EQ(PixelAt(canvas, 9, 2), (Bgr{29, 1, 2}));
    EXPECT_EQ(PixelAt(canvas, 10, 2), (Bgr{255, 255, 255}));
    EXPECT_EQ(PixelAt(canvas, 0, 1), (Bgr{255, 255, 255}));

    fs::remove(project.frameFile(0));
    // With its file gone, the frame composes to plain background and does not fail.
    const Image missing = project.ComposeFrame(0);
    EXPECT_EQ(PixelAt(missing, 0, 2), (Bgr{255, 255, 255}));
}

TEST_F(GifProjectTest, CapturedFramesComeInAndGoBackOut) {
    test::TempDir storeFolder;
    FrameStore store(storeFolder.path());
    store.AppendFrame(Tagged(1, 640, 300), 100, "a");
    store.AppendFrame(Tagged(2, 720, 400), 100, "b");
    store.AppendFrame(Tagged(3, 20, 480), 100, "c");
    // Store frame 1, the 720 x 400 one, loses its file.
    fs::remove(store.frameFile(1));
    std::vector<int> visited;
    // The callback sees every store index, including the missing one. The return value counts only
    // the frames loaded.
    EXPECT_EQ(project.loadCapturedFrames(store, [&](int i) { visited.push_back(i); }), 2);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(tags(), (std::vector<int>{1, 3}));
    // The size is the larger side of each frame actually loaded: 640 from the first and 480 from
    // the third. The missing 720-wide frame counts for nothing.
    EXPECT_EQ(project.globalWidth(), 640);
    EXPECT_EQ(project.globalHeight(), 480);

    store.RemoveAll();
    fs::remove(project.frameFile(0));
    project.appendFrame(Tagged(4), 100);
    // Position 0's file is gone, so positions 1 and 2 go to the store, captioned with their
    // one-based position in six digits.
    EXPECT_EQ(project.captureInto(store, 100, nullptr), 2);
    EXPECT_EQ(store.FrameCaptions(), (std::vector<std::string>{"[000002]", "[000003]"}));
    EXPECT_EQ(ReadFrameFile(store.frameFile(1)).image, Tagged(4));
    // After capture the store's current frame is its first one.
    EXPECT_EQ(store.CurrentFrameIndex(), 0);
}

TEST_F(GifProjectTest, OpenedGifFramesAreAppendedAndTheLastDelayMayBecomeTheFrameDelay) {
    const struct {
        int lastDelay;
        int frameDelay;
    } cases[] = {{7, 70}, {4, 40}, {500, 5000}, {0, 500}, {3, 500}, {501, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastDelay);
        test::TempDir folder;
        GifProject p(folder.path());
        p.appendFrame(Tagged(1, 2, 9), 100);
        p.setGlobalSize(2, 9);
        p.setOffset(0, 3, 3);
        const fs::path file = folder / "clip.gif";
        test::gif::WriteGif(file, {4,
                                   2,
                                   true,
                                   0,
                                   {{0, 0, "0123|4567", test::gif::Control(1, 20)},
                                    {1, 0, "89a", test::gif::Control(1, c.lastDelay)}}});
        std::vector<int> visited;
        // Returns the number of GIF frames added; the callback gets each GIF frame's index.
        EXPECT_EQ(p.openGif(file, 100, [&](int i) { visited.push_back(i); }), 2);
        EXPECT_EQ(visited, (std::vector<int>{0, 1}));
        EXPECT_EQ(p.frameDelay(), c.frameDelay);
        ASSERT_EQ(p.count(), 3);
        // The new frame has zero offsets, and its image is 4 wide, the GIF's width.
        EXPECT_EQ(p.frame(2), (GifFrame{2, 0, 0}));
        EXPECT_EQ(p.frameImage(2).width(), 4);
        // The width grows to the GIF's 4, while the existing frame keeps the height at 9.
        EXPECT_EQ(p.globalWidth(), 4);
        EXPECT_EQ(p.globalHeight(), 9);
        EXPECT_EQ(p.gifName(), "clip.gif");
    }
}

TEST_F(GifProjectTest, FramesOfADamagedGifReadBeforeTheDamageStay) {
    const fs::path file = dir / "cut.gif";
    test::gif::WriteGif(file, {4,
                               2,
                               true,
                               0,
                               {{0, 0, "0123|4567", test::gif::Control(1, 20)},
                                {0, 0, "89ab|cdef", test::gif::Control(1, 20)}}});
    // Cutting the last 8 bytes damages the second image. The frame read before the damage stays,
    // and no frame delay is taken from the file.
    fs::resize_file(file, fs::file_size(file) - 8);
    EXPECT_THROW(project.openGif(file, 100, nullptr), Error);
    EXPECT_EQ(project.count(), 1);
    EXPECT_EQ(project.frameDelay(), kGifDefaultFrameDelay);

    test::TempDir storeFolder;
    FrameStore store(storeFolder.path());
    project.captureInto(store, 100, nullptr);
    // The GIF's name is still recorded and prefixes the caption.
    EXPECT_EQ(store.FrameCaptions(), (std::vector<std::string>{"cut.gif[000001]"}));
}

TEST_F(GifProjectTest, OpeningAGifStopsBeforeAFrameFileThatLeavesTooLittleDiskSpace) {
    const fs::path file = dir / "three.gif";
    test::gif::WriteGif(
        file, {40,
               25,
               true,
               0,
               {{0, 0, "0", std::nullopt}, {1, 0, "1", std::nullopt}, {2, 0, "2", std::nullopt}}});
    // A frame file: the 54 header bytes and 25 rows of 120 bytes.
    constexpr std::uint64_t kFrameFile = 54 + 25 * 120;
    const std::string full = "Not enough free disk space for the frames of three.gif: ";
    const struct {
        const char* name;
        // Exactly the reserve plus one frame file is enough for all three frames, because the
        // reported space never drops. One byte less refuses the first frame, and unknown space is
        // treated as too little.
        std::optional<std::uint64_t> free;  // what the file system says, unchanged by writes
        int frames;
        std::string error;
    } cases[] = {
        {"room for every frame", kMinFreeBytes + kFrameFile, 3, ""},
        {"one byte short of a frame and the reserve", kMinFreeBytes + kFrameFile - 1, 0,
         full + "0 frames were opened, the rest were not."},
        {"free space unknown", std::nullopt, 0, full + "0 frames were opened, the rest were not."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir work;
        GifProject p(work.path());
        std::vector<fs::path> asked;
        const FreeSpaceSource freeSpace = [&](const fs::path& folder) {
            asked.push_back(folder);
            return c.free;
        };
        std::string error;
        try {
            EXPECT_EQ(p.openGif(file, 100, nullptr, freeSpace), c.frames);
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(p.count(), c.frames);
        // The source is asked about the project's folder once per frame written, and once more for
        // the frame that is refused.
        EXPECT_EQ(asked, std::vector<fs::path>(c.frames + (c.error.empty() ? 0 : 1), work.path()));
    }

    // The space runs out after the second frame: the first two stay.
    std::uint64_t free = kMinFreeBytes + 2 * kFrameFile;
    int opened = 0;
    try {
        project.openGif(file, 100, nullptr, [&](const fs::path&) {
            const std::uint64_t now = free;
            // Each call reports less space: two frames fit and the third is refused. The frames
            // kept are complete files.
            free -= std::min(free, kFrameFile);
            return std::optional<std::uint64_t>(now);
        });
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), full + "2 frames were opened, the rest were not.");
        opened = project.count();
    }
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(fs::file_size(project.frameFile(1)), kFrameFile);
}

TEST_F(GifProjectTest, OpeningALongGifStopsCleanlyWhenTheProgressOrTheDiskGivesOut) {
    // Ten frames, more than are decoded ahead of the frame files.
    test::gif::TestGif gif{3, 2, true, 0, {}};
    for (int i = 0; i < 10; ++i) {
        // Ten one-pixel images at different positions inside the 3 x 2 GIF.
        gif.images.push_back({i % 3, i % 2, "1", test::gif::Control(1, 20)});
    }
    const fs::path file = dir / "ten.gif";
    test::gif::WriteGif(file, gif);
    constexpr std::uint64_t kFrameFile = 54 + 2 * 12;
    const struct {
        const char* name;
        int throwBefore;     // the progress callback throws before this frame; -1 never
        std::uint64_t room;  // frame files that fit besides the reserve
        std::string error;
    } cases[] = {
        {"the progress callback throws", 4, 100, "Stopped"},
        {"the disk fills up", -1, 4,
         "Not enough free disk space for the frames of ten.gif: 4 frames were opened, the rest "
         "were not."},
        {"the first frame", 0, 100, "Stopped"},
    };
    // Recorded so the progress callback can check that it runs on the test's thread.
    const std::thread::id caller = std::this_thread::get_id();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir work;
        GifProject p(work.path());
        std::uint64_t free = kMinFreeBytes + c.room * kFrameFile;
        std::string error;
        try {
            p.openGif(
                file, 100,
                [&](int i) {
                    // The window runs its events here: on its own thread.
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    if (i == c.throwBefore) {
                        throw Error("Stopped");
                    }
                },
                [&](const fs::path&) {
                    const std::uint64_t now = free;
                    free -= std::min(free, kFrameFile);
                    return std::optional<std::uint64_t>(now);
                });
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        // A throw before frame i keeps exactly i frames, and a full disk keeps exactly `room`
        // frames.
        const int opened = c.throwBefore >= 0 ? c.throwBefore : static_cast<int>(c.room);
        EXPECT_EQ(p.count(), opened);
        // The frame files of the frames opened and nothing else.
        std::vector<std::string> names;
        // Listing the folder catches files left by frames decoded ahead but never kept. Sorting
        // makes the order of the listing irrelevant.
        for (const auto& entry : fs::directory_iterator(work.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        for (int i = 0; i < opened; ++i) {
            expected.push_back("g" + std::to_string(i) + ".zek");
        }
        EXPECT_EQ(names, expected);
    }
}

TEST_F(GifProjectTest, SixDigitNumbers) {
    // Numbers are padded to six digits with zeros; larger numbers are not cut.
    EXPECT_EQ(GifProject::SixDigitNumber(1), "000001");
    EXPECT_EQ(GifProject::SixDigitNumber(123), "000123");
    EXPECT_EQ(GifProject::SixDigitNumber(999999), "999999");
    EXPECT_EQ(GifProject::SixDigitNumber(1000000), "1000000");
}

}  // namespace
}  // namespace rw
