/*
 * Tests the helpers behind GIF and AVI output, then BuildProjectGif end to end. The helpers cover
 * delay checks and their exact messages, turning a millisecond delay into GIF hundredths and a
 * truncated AVI rate, output order, proposed file names and split-file names. The BuildProjectGif
 * tests write the returned bytes to a file and decode them with ReadGifAnimation, so they check
 * what a reader of the file sees. Each frame is compared pixel for pixel with
 * GifProject::ComposeFrame.
 */
#include "core/gif/gif_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/gif_animation.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;

// Messages are compared exactly, line breaks included, so any change to their wording must be made
// here too.
const std::string kGifDelayText =
    "The frame delay should be 40...5000 millisecond.\nPut the correct value.";
const std::string kAviDelayText =
    "The frame delay value must be\nbetween 40 and 1000 milliseconds.";

TEST(GifOutputTest, DelayLimitsAndTheirTexts) {
    // The boundaries show that GIF accepts 40 to 5000 and AVI accepts 40 to 1000, both inclusive.
    // Both refuse zero and negative delays.
    const struct {
        int delay;
        bool gifRefused;
        bool aviRefused;
    } cases[] = {
        {39, true, true},    {40, false, false}, {1000, false, false}, {1001, false, true},
        {5000, false, true}, {5001, true, true}, {0, true, true},      {-40, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(GifDelayProblem(c.delay),
                  c.gifRefused ? std::optional(kGifDelayText) : std::nullopt);
        EXPECT_EQ(AviDelayProblem(c.delay),
                  c.aviRefused ? std::optional(kAviDelayText) : std::nullopt);
    }
}

// Worked numbers: 45 ms gives 4 hundredths and a rate of 22, because 1000/45 is 22.2 truncated.
// 5000 ms gives a rate of 0, which is returned and not refused.
TEST(GifOutputTest, DelaysBecomeHundredthsAndFrameRatesByTruncation) {
    const struct {
        int delay;
        int hundredths;
        int rate;
    } cases[] = {
        {40, 4, 25}, {45, 4, 22}, {300, 30, 3}, {505, 50, 1}, {1000, 100, 1}, {5000, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(GifDelayHundredths(c.delay), c.hundredths);
        EXPECT_EQ(AviRateForDelay(c.delay), c.rate);
    }
    // A zero delay has no frame rate, so it must throw instead of returning a value.
    EXPECT_THROW(AviRateForDelay(0), Error);
}

TEST(GifOutputTest, PositionsNamesAndSplitFiles) {
    EXPECT_EQ(OutputPositions(3, false), std::vector<int>({0, 1, 2}));
    // Backward output lists the positions from last to first. Zero frames give an empty list
    // either way.
    EXPECT_EQ(OutputPositions(3, true), std::vector<int>({2, 1, 0}));
    EXPECT_EQ(OutputPositions(0, true), std::vector<int>());

    // Only the last extension is replaced, and it is replaced by lowercase .gif. A dot in a folder
    // name is not taken as an extension, and an empty name gives just ".gif".
    const struct {
        std::string opened;
        std::string proposed;
    } names[] = {
        {"", ".gif"},
        {"/home/a/anim.GIF", "/home/a/anim.gif"},
        {"/home/a.b/anim", "/home/a.b/anim.gif"},
        {"clip.tar.gz", "clip.tar.gif"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(ProposedGifName(n.opened), n.proposed) << n.opened;
    }

    // Numbering starts at one and is padded to six digits, but it is not cut, so 999999 gives
    // seven digits.
    EXPECT_EQ(SplitBaseName(0), "Image000001");
    EXPECT_EQ(SplitBaseName(41), "Image000042");
    EXPECT_EQ(SplitBaseName(999999), "Image1000000");
}

// A picture in two colours of the standard palette, which the animation keeps
// exactly: `colour` everywhere but the top-left pixel, which is black.
Image Marked(int width, int height, Bgr colour) {
    Image image(width, height);
    image.fill(colour.blue, colour.green, colour.red);
    // The black corner marks where each frame was drawn on the canvas.
    test::SetPixel(image, 0, 0, {0, 0, 0});
    return image;
}

class BuildProjectGifTest : public testing::Test {
protected:
    // Writes the encoded bytes to out.gif and collects every decoded frame in order.
    std::vector<GifAnimationFrame> read(const Bytes& bytes) {
        const auto file = dir / "out.gif";
        WriteBytesToFile(file, bytes);
        std::vector<GifAnimationFrame> frames;
        ReadGifAnimation(file, [&](const GifAnimationFrame& f) { frames.push_back(f); });
        return frames;
    }

    test::TempDir dir;
    // dir is declared before project, so the folder exists before the project is built in it.
    GifProject project{dir.path()};
    // Colours are given as blue, green, red.
    const Bgr red{0, 0, 255};
    const Bgr blue{255, 0, 0};
    const Bgr yellow{0, 255, 255};
    const Bgr white{255, 255, 255};
};

// Backward, the delay in hundredths, a frame drawn at its offsets on the
// background, a frame whose file is gone left out, the progress called for
// every position.
TEST_F(BuildProjectGifTest, ComposesEachFrameInOutputOrder) {
    project.setGlobalSize(60, 40);
    project.setBackground({255, 255, 255});
    project.appendFrame(Marked(60, 40, red), 96);
    project.appendFrame(Marked(20, 10, blue), 96);
    project.appendFrame(Marked(60, 40, yellow), 96);
    project.appendFrame(Marked(60, 40, red), 96);
    // Frame 1 is 20 x 10 placed at (30, 20), so it covers columns 30..49 and rows 20..29. The
    // checks at the end probe just inside and just outside that rectangle.
    project.setOffset(1, 30, 20);
    // Frame 3's file is removed, so four positions yield three output frames.
    std::filesystem::remove(project.frameFile(3));
    // "45" becomes 4 hundredths by truncation.
    project.setFrameDelayText("45");
    project.setBackward(true);

    std::vector<int> progress;
    const auto frames = read(BuildProjectGif(project, {}, [&](int k) { progress.push_back(k); }));
    // Progress counts all four positions, including the one whose file is gone.
    EXPECT_EQ(progress, std::vector<int>({0, 1, 2, 3}));
    ASSERT_EQ(frames.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(frames[k].delayHundredths, 4);
        // Backward with position 3 dropped gives output frame k = position 2 - k.
        EXPECT_EQ(frames[k].image, project.ComposeFrame(2 - k)) << "frame " << k;
    }
    const Image& shifted = frames[1].image;
    EXPECT_EQ(PixelAt(shifted, 30, 20), (Bgr{0, 0, 0}));
    EXPECT_EQ(PixelAt(shifted, 31, 20), blue);
    EXPECT_EQ(PixelAt(shifted, 49, 29), blue);
    EXPECT_EQ(PixelAt(shifted, 29, 19), white);
    EXPECT_EQ(PixelAt(shifted, 50, 30), white);
}

TEST_F(BuildProjectGifTest, RefusesBadDelaysNoCanvasAndNoFrames) {
    project.appendFrame(Marked(8, 6, red), 96);
    auto message = [&] {
        try {
            // Returns the error text, or "no error" on success, so refusals and success are
            // checked the same way.
            BuildProjectGif(project, {}, {});
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    project.setGlobalSize(8, 6);
    // 39 and 5001 lie just outside the GIF range. 5000, the top edge, is accepted below.
    for (const char* delay : {"39", "5001"}) {
        project.setFrameDelayText(delay);
        EXPECT_EQ(message(), kGifDelayText) << delay;
    }
    project.setFrameDelayText("5000");
    EXPECT_EQ(message(), "no error");

    project.setGlobalSize(0, 6);
    // Only the part of the message that tells the user to set the size is checked.
    EXPECT_NE(message().find("set the width and height"), std::string::npos);

    project.setGlobalSize(8, 6);
    // The project still lists a frame, but its only image file is gone, which gives a message of
    // its own.
    std::filesystem::remove(project.frameFile(0));
    EXPECT_EQ(message(), "The GIF animation has no frames: none of its image files exists.");
}

}  // namespace
}  // namespace rw
