/*
 * Checks AnimatedGifEncoder by encoding synthetic frames and reading the bytes back three ways. A
 * byte walker reports the block layout, ffprobe the size and frame durations, and ImageMagick the
 * frames a decoder shows and their colour counts. Frames built only from the 20 system colours
 * must come back exactly, while noisy gradient frames are compared by PSNR. Encode sizes the
 * encoder by the first frame, adds each frame with a cycled delay and calls finish. Further tests
 * cover the optimised layout of changed rectangles, identical bytes for any thread count, and the
 * errors for refused sizes, delays and calls.
 */
#include "core/codecs/animated_gif_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animated_gif_probe.h"
#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::SetPixel;

// Reorders the palette's red, green and blue into the blue, green, red order of test pixels; i
// wraps every 20 colours.
Bgr SystemColour(int i) {
    const Rgb c = SystemPalette20()[static_cast<std::size_t>(i % 20)];
    return {c.blue, c.green, c.red};
}

// Blocks of the system colours, so quantising them loses nothing and the
// decoded frames must equal the sources exactly.
Image SystemColourFrame(int width, int height, int seed) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Blocks are 5 pixels wide and 4 high; one block right adds 1 to the colour index, one
            // block down adds 3, and seed shifts the whole pattern.
            SetPixel(image, x, y, SystemColour(x / 5 + (y / 4) * 3 + seed));
        }
    }
    return image;
}

// A smooth picture that drifts with `t`, with a grain that changes every
// frame: far more than 256 colours, like a frame of video.
Image NaturalFrame(int width, int height, int t) {
    Image image(width, height);
    // The seed depends on t, so each frame gets different grain, yet the same t always rebuilds
    // the same frame.
    std::uint32_t grain = 12345u + static_cast<std::uint32_t>(t) * 7919u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A linear congruential step; its top 4 bits give 0 to 15, so noise runs from -8 to 7.
            grain = grain * 1664525u + 1013904223u;
            const int noise = static_cast<int>(grain >> 28) - 8;
            auto channel = [&](int value) {
                return static_cast<std::uint8_t>(std::clamp(value + noise, 0, 255));
            };
            // Blue drifts right as t grows, green grows down the frame, and red follows x - y
            // around 128.
            SetPixel(image, x, y,
                     {channel((x + t) * 255 / (width + 8)), channel(y * 255 / height),
                      channel(128 + (x - y) / 2)});
        }
    }
    return image;
}

Bytes Encode(const std::vector<Image>& frames, const std::vector<int>& delays,
             AnimatedGifOptions options = {}) {
    AnimatedGifEncoder encoder(frames[0].width(), frames[0].height(), options);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Delays repeat: with {10} every frame gets 10, with {10, 20} they alternate.
        encoder.add(frames[i], delays[i % delays.size()]);
    }
    // frames must not be empty, since frames[0] sizes the encoder; each added frame must be
    // counted.
    EXPECT_EQ(encoder.frameCount(), static_cast<int>(frames.size()));
    return encoder.finish();
}

class AnimatedGifEncoderTest : public testing::Test {
protected:
    void SetUp() override {
        // Every fixture test decodes with ImageMagick; the tests that do not need it use plain
        // TEST.
        if (!test::HaveImageMagick()) {
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        }
    }
    std::filesystem::path write(const Bytes& bytes, const std::string& name) {
        const auto file = dir / name;
        WriteBytesToFile(file, bytes);
        return file;
    }

    test::TempDir dir;
};

// The plain layout, read by a byte walker, ImageMagick and ffprobe: the loop
// block once before the first frame, each frame whole at (0, 0) with its delay,
// no transparency or disposal, and a local table of 256 colours that starts with
// the system colours. Frames of system colours come back exactly; frames of
// many colours within quantisation error.
TEST_F(AnimatedGifEncoderTest, IndependentDecodersReadFramesDelaysPalettesAndLoop) {
    const struct {
        const char* name;
        std::vector<Image> frames;
        // The PSNR floor: 99 for frames that must decode exactly, 30 for frames that go through
        // quantisation.
        double leastPsnr;
    } cases[] = {
        {"system colours",
         {SystemColourFrame(48, 32, 0), SystemColourFrame(48, 32, 7),
          SystemColourFrame(48, 32, 13)},
         99.0},
        {"many colours",
         {NaturalFrame(64, 48, 0), NaturalFrame(64, 48, 3), NaturalFrame(64, 48, 6)},
         30.0},
    };
    const std::vector<int> delays = {4, 50, 7};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = c.frames[0].width();
        const int height = c.frames[0].height();
        const Bytes bytes = Encode(c.frames, delays);
        const auto file = write(bytes, "plain.gif");

        const test::GifLayout layout = test::WalkGif(bytes);
        EXPECT_EQ(layout.version, "GIF89a");
        EXPECT_EQ(layout.width, width);
        EXPECT_EQ(layout.height, height);
        // No global colour table; each frame carries its own.
        EXPECT_FALSE(layout.globalTable);
        EXPECT_EQ(layout.loopCount, 0);
        EXPECT_TRUE(layout.trailer);
        ASSERT_EQ(layout.images.size(), c.frames.size());
        for (std::size_t i = 0; i < layout.images.size(); ++i) {
            const test::GifImageBlock& image = layout.images[i];
            SCOPED_TRACE("frame " + std::to_string(i));
            // The loop block, with count 0, comes only before the first image.
            EXPECT_EQ(image.loopBlocksBefore, i == 0 ? 1 : 0);
            EXPECT_EQ(std::vector<int>({image.left, image.top, image.width, image.height}),
                      std::vector<int>({0, 0, width, height}));
            EXPECT_TRUE(image.hasControl);
            EXPECT_EQ(image.delay, delays[i]);
            EXPECT_EQ(image.disposal, 0);
            // -1 means the control block declares no transparent index.
            EXPECT_EQ(image.transparent, -1);
            ASSERT_EQ(image.localTable.size(), 256u);
            EXPECT_TRUE(std::equal(SystemPalette20().begin(), SystemPalette20().end(),
                                   image.localTable.begin()));
        }

        const test::ProbedStream probed = test::ProbeWithFfprobe(file);
        EXPECT_EQ(probed.width, width);
        EXPECT_EQ(probed.height, height);
        // ffprobe reports per-frame durations equal to the delays given.
        EXPECT_EQ(probed.durations, delays);

        const std::vector<Image> shown = test::FramesShownByImageMagick(file, width, height);
        ASSERT_EQ(shown.size(), c.frames.size());
        const std::vector<int> colours = test::ColoursPerFrameByImageMagick(file);
        ASSERT_EQ(colours.size(), c.frames.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(test::Psnr(shown[i], c.frames[i]), c.leastPsnr) << "frame " << i;
            // Quantising to a table of 256 entries means no frame shows more than 256 colours.
            EXPECT_LE(colours[i], 256) << "frame " << i;
        }
    }
}

// A frame that changes a rectangle is stored as that rectangle, the pixels in
// it that stay transparent; a frame that changes nothing is one transparent
// pixel. What a decoder composes is every frame exactly.
TEST_F(AnimatedGifEncoderTest, OptimisedFramesHoldOnlyTheChangedRectangle) {
    const Image first = SystemColourFrame(40, 30, 0);
    Image changed = first;
    for (int y = 5; y <= 12; ++y) {
        // Step 10 draws only x = 10 and x = 20 on rows 5 to 12, and step 1 fills row 8 from x = 10
        // to 20. The changes thus span x 10 to 20 and y 5 to 12, which is the rectangle at (10, 5)
        // of 11 by 8 expected below.
        for (int x = 10; x <= 20; x += (y == 8 ? 1 : 10)) {  // an outline and one row across
            SetPixel(changed, x, y, SystemColour(19));
        }
    }
    // One more change on the top row of that span, between the two sides.
    SetPixel(changed, 15, 5, SystemColour(4));
    // Frame 2 repeats frame 1 and frame 3 returns to the first, so the third image changes nothing
    // and the fourth changes the same rectangle back.
    const std::vector<Image> frames = {first, changed, changed, first};
    const Bytes bytes = Encode(frames, {10}, {.optimise = true});
    const auto file = write(bytes, "optimised.gif");

    const struct {
        std::vector<int> rectangle;
        int transparent;
    } expected[] = {
        {{0, 0, 40, 30}, -1},
        {{10, 5, 11, 8}, 255},
        {{0, 0, 1, 1}, 255},
        {{10, 5, 11, 8}, 255},
    };
    const test::GifLayout layout = test::WalkGif(bytes);
    EXPECT_EQ(layout.loopCount, 0);
    ASSERT_EQ(layout.images.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const test::GifImageBlock& image = layout.images[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(std::vector<int>({image.left, image.top, image.width, image.height}),
                  expected[i].rectangle);
        // The first image has no transparency; later ones mark unchanged pixels with index 255.
        EXPECT_EQ(image.transparent, expected[i].transparent);
        EXPECT_EQ(image.disposal, 1);  // do not dispose
        EXPECT_EQ(image.delay, 10);
        ASSERT_EQ(image.localTable.size(), 256u);
        EXPECT_TRUE(std::equal(SystemPalette20().begin(), SystemPalette20().end(),
                               image.localTable.begin()));
    }
    const std::vector<Image> shown = test::FramesShownByImageMagick(file, 40, 30);
    ASSERT_EQ(shown.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Exact equality, since composing each rectangle over the frame before must rebuild every
        // frame pixel for pixel.
        EXPECT_EQ(shown[i], frames[i]) << "frame " << i;
    }
}

// On frames of many colours the optimised animation shows each frame as well
// as the plain one does, give or take quantisation error, in fewer bytes.
TEST_F(AnimatedGifEncoderTest, OptimisedShowsWhatPlainShowsInFewerBytes) {
    std::vector<Image> frames;
    for (int t = 0; t < 6; ++t) {
        frames.push_back(NaturalFrame(96, 64, t));
    }
    const Bytes plain = Encode(frames, {10});
    const Bytes optimised = Encode(frames, {10}, {.optimise = true});
    // Storing only changed rectangles must make the noisy animation smaller.
    EXPECT_LT(optimised.size(), plain.size());
    const auto plainShown = test::FramesShownByImageMagick(write(plain, "plain.gif"), 96, 64);
    const auto optimisedShown =
        test::FramesShownByImageMagick(write(optimised, "optimised.gif"), 96, 64);
    ASSERT_EQ(plainShown.size(), frames.size());
    ASSERT_EQ(optimisedShown.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double plainPsnr = test::Psnr(plainShown[i], frames[i]);
        const double optimisedPsnr = test::Psnr(optimisedShown[i], frames[i]);
        EXPECT_GE(plainPsnr, 30.0) << "frame " << i;
        // The optimised frame may be at most 1.5 dB worse than the plain one, and the two
        // decodings must be within 28 dB of each other.
        EXPECT_GE(optimisedPsnr, plainPsnr - 1.5) << "frame " << i;
        EXPECT_GE(test::Psnr(optimisedShown[i], plainShown[i]), 28.0) << "frame " << i;
    }
}

// Frames quantised one at a time or several at once, and the same frames
// encoded again, give the same bytes.
TEST(AnimatedGifEncoderThreadsTest, ThreadsAndRepeatsDoNotChangeTheBytes) {
    std::vector<Image> frames;
    for (int t = 0; t < 5; ++t) {
        frames.push_back(NaturalFrame(160, 120, t * 4));
    }
    for (const bool optimise : {false, true}) {
        SCOPED_TRACE(optimise ? "optimised" : "plain");
        // The single-threaded bytes are the reference; thread counts 1, 2, 3 and 0 must match them
        // for both layouts, and encoding again with 1 also checks repeats.
        const Bytes oneThread = Encode(frames, {10, 20}, {.optimise = optimise, .threads = 1});
        for (const int threads : {1, 2, 3, 0}) {
            EXPECT_EQ(Encode(frames, {10, 20}, {.optimise = optimise, .threads = threads}),
                      oneThread)
                << threads << " threads";
        }
    }
}

TEST(AnimatedGifEncoderErrorsTest, RefusesBadSizesDelaysAndEmptyAnimations) {
    // Runs the action and returns the Error's message, or "no error" when nothing is thrown; other
    // exception types pass through.
    const auto message = [](const auto& action) {
        try {
            action();
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Each side must be 1 to 65535, checked when the encoder is constructed.
    EXPECT_EQ(message([] { AnimatedGifEncoder(0, 10); }),
              "An animated GIF is 1 to 65535 pixels on each side, not 0 x 10.");
    EXPECT_EQ(message([] { AnimatedGifEncoder(10, 65536); }),
              "An animated GIF is 1 to 65535 pixels on each side, not 10 x 65536.");
    // finish with no frames added is refused.
    EXPECT_EQ(message([] { AnimatedGifEncoder(10, 10).finish(); }), "The animation has no frames.");
    EXPECT_EQ(message([] {
                  AnimatedGifEncoder encoder(8, 6);
                  encoder.add(Image(8, 6), 10);
                  // Messages number frames from 1; the second frame is one row taller than the
                  // animation.
                  encoder.add(Image(8, 7), 10);
              }),
              "Frame 2 is 8 x 7, but the animation is 8 x 6.");
    EXPECT_EQ(message([] { AnimatedGifEncoder(8, 6).add(Image(8, 6), -1); }),
              "A GIF frame is shown 0 to 65535 hundredths of a second, not -1.");
    EXPECT_EQ(message([] { AnimatedGifEncoder(8, 6).add(Image(8, 6), 65536); }),
              "A GIF frame is shown 0 to 65535 hundredths of a second, not 65536.");
    EXPECT_EQ(message([] {
                  AnimatedGifEncoder encoder(8, 6);
                  encoder.add(Image(8, 6), 10);
                  encoder.finish();
                  // A second finish is refused.
                  encoder.finish();
              }),
              "The animation is already finished.");

    // A refused frame is not counted and the animation goes on.
    AnimatedGifEncoder encoder(8, 6);
    // The frame has its sides swapped and is refused; the next good frame is still frame 1, and
    // the count stays exact.
    EXPECT_THROW(encoder.add(Image(6, 8), 10), Error);
    encoder.add(Image(8, 6), 10);
    EXPECT_EQ(encoder.frameCount(), 1);
    EXPECT_EQ(test::WalkGif(encoder.finish()).images.size(), 1u);
}

}  // namespace
}  // namespace rw
