/*
 * Tests the `gif` subcommand end to end. The fixture writes three flat pictures to a temporary
 * folder as BMP, PNG and Targa. The command is run on them and the GIF is read back frame by
 * frame, then compared with frames rebuilt by OnCanvas or by the transition renderer. Other cases
 * check exit codes and messages for bad arguments and unreadable pictures, with no output left
 * behind. They also check that oversized declared pictures are refused under a memory cap, that a
 * large canvas stays within a byte budget, and that a write cut short by a file-size limit leaves
 * an existing file untouched.
 */
#include "cli/gif_subcommand.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../core/animated_gif_probe.h"
#include "../core/temp_dir.h"
#include "../core/test_image.h"
#include "core/base/sanitizer_build.h"
#include "core/base/write_bytes.h"
#include "core/codecs/animated_gif_encoder.h"
#include "core/codecs/gif_animation.h"
#include "core/codecs/picture_encoders.h"
#include "core/gif/transition_effects.h"
#include "run_cli.h"
#include "run_cli_within.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using test::Bgr;

// Reorders a SystemPalette20 entry into the test's blue, green, red order; `i` must be a valid
// index into that palette, since it is cast to size_t unchecked.
Bgr System(int i) {
    const Rgb c = SystemPalette20()[static_cast<std::size_t>(i)];
    return {c.blue, c.green, c.red};
}

// A picture in colours of the system palette, which every frame keeps
// exactly: `colour` with a black top-left pixel.
Image Flat(int width, int height, Bgr colour) {
    Image image(width, height);
    image.fill(colour.blue, colour.green, colour.red);
    test::SetPixel(image, 0, 0, {0, 0, 0});
    return image;
}

// Builds the frame the command is expected to write: the canvas is filled with the background,
// then the picture is copied at the top left, clipped to the canvas. For example, `a` (20 x 10) on
// a 16 x 12 canvas loses columns 16 to 19 and gains background rows 10 and 11.
Image OnCanvas(const Image& picture, int width, int height, Bgr background) {
    Image canvas(width, height);
    canvas.fill(background.blue, background.green, background.red);
    for (int y = 0; y < std::min(height, picture.height()); ++y) {
        for (int x = 0; x < std::min(width, picture.width()); ++x) {
            test::SetPixel(canvas, x, y, test::PixelAt(picture, x, y));
        }
    }
    return canvas;
}

class GifSubcommandTest : public testing::Test {
protected:
    // The files get different formats so that each reader is exercised; c.tga is written but takes
    // the place of c.bmp only where a case names it.
    void SetUp() override {
        WriteBytesToFile(path("a.bmp"), EncodeBmp(a, 72, {3, 8}, {}));
        WriteBytesToFile(path("b.png"), EncodePng(b, 72, {3, 8}, {}));
        WriteBytesToFile(path("c.bmp"), EncodeBmp(c, 72, {3, 8}, {}));
        // Targa headers are not read for sizes: this one is decoded for it.
        WriteBytesToFile(path("c.tga"), EncodeTga(c, {3, 8}, {}));
    }
    // Every file lives in the fixture's own temporary folder, so bare names in the cases are
    // turned into full paths through this.
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    // Collects each frame that ReadGifAnimation hands to the callback, in the order it hands them.
    std::vector<GifAnimationFrame> read(const std::string& name) const {
        std::vector<GifAnimationFrame> frames;
        ReadGifAnimation(path(name), [&](const GifAnimationFrame& f) { frames.push_back(f); });
        return frames;
    }

    test::TempDir dir;
    // The sizes are chosen so no picture is largest in both directions: the widest (b, 30) and the
    // tallest (c, 20) give the default canvas of 30 x 20.
    const Image a = Flat(20, 10, System(13));
    const Image b = Flat(30, 16, System(16));
    const Image c = Flat(12, 20, System(15));
};

// The canvas is the largest width and height unless given, every picture at
// its top left on the background, in the order asked for, each shown for
// the delay in hundredths.
TEST_F(GifSubcommandTest, WritesThePicturesInOrderOnTheBackground) {
    const Bgr white{255, 255, 255};
    // Per case: extra options, the expected canvas and background, the expected picture for each
    // frame, and the delay in hundredths. Delays are given in milliseconds and truncated, so 45
    // becomes 4 and 5000 becomes 500; the default is 50.
    const struct {
        std::vector<std::string> options;
        int width;
        int height;
        Bgr background;
        std::vector<const Image*> order;
        int delay;
        std::string third = "c.bmp";
    } cases[] = {
        {{}, 30, 20, white, {&a, &b, &c}, 50},
        {{}, 30, 20, white, {&a, &b, &c}, 50, "c.tga"},
        {{"--order", "backward", "--delay", "45", "--background", "#808080"},
         30,
         20,
         System(12),
         {&c, &b, &a},
         4},
        {{"--size", "16x12", "--order", "forward", "--delay", "5000"},
         16,
         12,
         white,
         {&a, &b, &c},
         500},
        {{"--optimize", "--size", "40x24", "--background", "0,128,128"},
         40,
         24,
         System(6),
         {&a, &b, &c},
         50},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.options));
        std::vector<std::string> args = {"gif",         path("a.bmp"), path("b.png"),
                                         path("c.bmp"), "-o",          path("out.gif")};
        // The options come after `-o OUT`, so the parser has to accept options that follow the
        // output name.
        args.insert(args.end(), k.options.begin(), k.options.end());
        const CliOutcome result = RunCli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The summary line on stdout names the output file, the frame count and the canvas size
        // actually used.
        EXPECT_EQ(result.out, path("out.gif") + ": 3 frames, " + std::to_string(k.width) + " x " +
                                  std::to_string(k.height) + "\n");
        const auto frames = read("out.gif");
        ASSERT_EQ(frames.size(), 3u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].delayHundredths, k.delay);
            EXPECT_EQ(frames[i].image, OnCanvas(*k.order[i], k.width, k.height, k.background))
                << "frame " << i;
        }
    }
}

// Nine in-between frames join each picture to the next, each the step the
// transition draws; the progress bar counts every frame.
TEST_F(GifSubcommandTest, TransitionsJoinEachPairWithNineSteps) {
    // `d` has the size of `a` but the colour of `b`. The canvas is therefore 20 x 10 with no
    // background padding, and each step differs from its neighbours only in colour.
    const Image d = Flat(20, 10, System(16));
    WriteBytesToFile(path("d.bmp"), EncodeBmp(d, 72, {3, 8}, {}));
    Registry registry;
    RegisterBuiltinSubcommands(registry);
    std::ostringstream out;
    std::ostringstream err;
    // Unlike RunCli, this call takes the registry and both streams directly. With the last
    // argument true, err is expected to carry the progress count.
    const int code = RunCommandLine({"gif", path("a.bmp"), path("d.bmp"), path("a.bmp"), "-o",
                                     path("t.gif"), "--transition", "LeftRight"},
                                    registry, out, err, true);
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_NE(err.str().find("(21/21)"), std::string::npos) << err.str();

    const auto frames = read("t.gif");
    // Three pictures plus nine steps for each of the two pairs gives 3 + 2 x 9 = 21 frames, the
    // same count the progress bar shows.
    ASSERT_EQ(frames.size(), 21u);
    // A white blank picture of the canvas size is passed to each step, as the command is expected
    // to do.
    Image blank(20, 10);
    blank.fill(255, 255, 255);
    std::vector<Image> expected = {a};
    for (const auto& [from, to] : {std::pair{&a, &d}, std::pair{&d, &a}}) {
        // `step` starts as a copy of the first picture and is redrawn in place at each step. Both
        // it and `randomTotal` carry state from one step to the next and start afresh for each
        // pair.
        Image step = *from;
        int randomTotal = 0;
        for (int s = 1; s <= 9; ++s) {
            RenderTransitionStep(TransitionKind::LeftRight, s, *from, *to, blank, step,
                                 randomTotal);
            expected.push_back(step);
        }
        expected.push_back(*to);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].image, expected[i]) << "frame " << i;
    }
}

TEST_F(GifSubcommandTest, BadArgumentsAndPicturesAreReportedAndNothingIsWritten) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    } cases[] = {
        {{"-o", "x.gif"}, kExitUsage, "missing IMAGES"},
        {{"a.bmp"}, kExitUsage, "missing -o OUT.gif"},
        {{"a.bmp", "-o", "x.gif", "--delay", "39"},
         kExitFailure,
         "The frame delay should be 40...5000 millisecond. Put the correct value."},
        {{"a.bmp", "-o", "x.gif", "--delay", "5001"},
         kExitFailure,
         "The frame delay should be 40...5000 millisecond. Put the correct value."},
        {{"a.bmp", "-o", "x.gif", "--delay", "half"}, kExitUsage, "--delay takes a whole number"},
        {{"a.bmp", "-o", "x.gif", "--order", "sideways"}, kExitUsage, "--order is forward or"},
        {{"a.bmp", "-o", "x.gif", "--size", "0x5"}, kExitUsage, "--size takes WxH"},
        {{"a.bmp", "-o", "x.gif", "--size", "12"}, kExitUsage, "--size takes WxH"},
        {{"a.bmp", "-o", "x.gif", "--transition", "Wipe"},
         kExitUsage,
         "--transition is one of CrossDissolve"},
        {{"a.bmp", "-o", "x.gif", "--background", "pink"}, kExitUsage, "--background"},
        {{"a.bmp", "-o", "x.gif", "--loop"}, kExitUsage, "unknown option '--loop'"},
        {{"a.bmp", "missing.png", "-o", "x.gif"}, kExitFailure, "Cannot read the image"},
        {{"a.bmp", "missing.png", "gone.png", "b.png", "-o", "x.gif"}, kExitFailure, "missing.png"},
        {{"a.bmp", "missing.png", "-o", "x.gif", "--size", "8x8"},
         kExitFailure,
         "Cannot read the image"},
        {{"a.bmp", "-o", "no/such/folder/x.gif"}, kExitFailure, "x.gif"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.args));
        std::vector<std::string> args = {"gif"};
        for (const std::string& arg : k.args) {
            // Only names ending in .bmp, .png or .gif are placed in the temporary folder. So
            // missing.png is a file that is absent there, and no/such/folder/x.gif points into a
            // folder that does not exist.
            args.push_back(arg.ends_with(".bmp") || arg.ends_with(".png") || arg.ends_with(".gif")
                               ? path(arg)
                               : arg);
        }
        const CliOutcome result = RunCli(args);
        EXPECT_EQ(result.exitCode, k.exitCode) << result.err;
        EXPECT_NE(result.err.find(k.said), std::string::npos) << result.err;
        // This is checked after every case, including those that fail only after some pictures
        // have been read.
        EXPECT_FALSE(fs::exists(path("x.gif")));
    }
}

// Every picture is read before the canvas is made: one declaring more pixels
// than its data can hold is refused in little memory, not after a canvas of
// the size it declares (22000 x 22000 is 1.4 GB a picture).
TEST_F(GifSubcommandTest, PicturesThatCannotBeReadAreRefusedBeforeTheCanvas) {
#if defined(RW_ADDRESS_SANITIZER) || defined(RW_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
    const fs::path repro = RW_READER_REPRO_DIR;
    const struct {
        const char* file;
        std::string reason;
    } cases[] = {
        {"huge_decl_22000.png", "a picture of 22000 x 22000 pixels is declared"},
        // A 22000 x 22000 screen, its one picture 1 x 1, padded by a comment.
        {"padded_huge_screen.gif", "a picture of 22000 x 22000 pixels is declared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string huge = (repro / c.file).string();
        // Both with and without --size: a given canvas size must not let the command build the
        // canvas before every picture has been read.
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, std::vector<std::string>{"--size", "30x20"}}) {
            std::vector<std::string> args = {"gif",         path("a.bmp"), huge,
                                             path("b.png"), "-o",          path("x.gif")};
            args.insert(args.end(), options.begin(), options.end());
            // The cap is 512 << 20 = 536,870,912 bytes. That is well under the 22000 x 22000 x 3 =
            // 1,452,000,000 bytes one such canvas would take, so allocating it first would fail
            // under the cap.
            const CliOutcome result = RunCliWithin(args, std::uint64_t{512} << 20);
            EXPECT_EQ(result.exitCode, kExitFailure) << result.err;
            EXPECT_NE(result.err.find("Cannot read the image " + huge + ": " + c.reason),
                      std::string::npos)
                << result.err;
            EXPECT_FALSE(fs::exists(path("x.gif")));
        }
    }
}

// Two strips make a canvas of 6000 x 6000 pixels that is nearly all
// background: the command holds about two canvases of 3 bytes a pixel and a
// frame's colour indices, not the copies it once made (22 bytes a pixel).
TEST_F(GifSubcommandTest, ALargeCanvasCostsAFewBytesAPixel) {
#if defined(RW_ADDRESS_SANITIZER) || defined(RW_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
    constexpr int kSide = 6000;
    WriteBytesToFile(path("wide.bmp"), EncodeBmp(Flat(kSide, 1, System(13)), 72, {3, 8}, {}));
    WriteBytesToFile(path("tall.bmp"), EncodeBmp(Flat(1, kSide, System(16)), 72, {3, 8}, {}));
    // 6000 x 6000 = 36,000,000 pixels, so the cap is 36,000,000 x 18 = 648,000,000 bytes. That is
    // below the 22 bytes a pixel the old copies took, yet it leaves room for two canvases of 3
    // bytes a pixel and the indices.
    constexpr std::uint64_t kPixels = std::uint64_t{kSide} * kSide;
    const CliOutcome result = RunCliWithin(
        {"gif", path("wide.bmp"), path("tall.bmp"), "-o", path("strips.gif")}, kPixels * 18);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(path("strips.gif")));
}

// Writing stops at a size limit as it would on a full disc: the GIF already
// there stays as it was and no partial file is left beside it.
TEST_F(GifSubcommandTest, AFailedWriteLeavesTheOldFileAlone) {
    const std::string old = "an earlier animation";
    test::WriteTextFile(path("out.gif"), old);
    // The folder listing is taken before the run so that any leftover temporary file shows up as a
    // new entry.
    const auto before = test::EntryNames(dir.path());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going over the limit makes the write fail instead of killing the
    // test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 600 bytes is smaller than the three-frame GIF, so the write is cut short partway.
    small.rlim_cur = 600;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CliOutcome result =
        RunCli({"gif", path("a.bmp"), path("b.png"), path("c.bmp"), "-o", path("out.gif")});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_NE(result.err.find("Cannot write the file"), std::string::npos) << result.err;
    std::ifstream file(path("out.gif"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), old);
    EXPECT_EQ(test::EntryNames(dir.path()), before);
}

}  // namespace
}  // namespace rw::cli
