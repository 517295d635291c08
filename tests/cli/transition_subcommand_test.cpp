/*
 * Runs the transition subcommand on two 21 x 13 BMP pictures. It compares every frame written with
 * RenderTransitionStep drawing the same steps inside the test. It then checks that mismatched
 * sizes, unknown or missing kinds and missing pictures are refused with the right exit code and
 * message.
 */
#include "cli/transition_subcommand.h"

#include <gtest/gtest.h>

#include "../core/temp_dir.h"
#include "../core/test_image.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/picture_encoders.h"
#include "core/gif/transition_effects.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

class TransitionTest : public testing::Test {
protected:
    void SetUp() override {
        // from and to are 21 x 13 patterns whose calls differ only in their last argument.
        // small.bmp is 20 x 30, for the size-mismatch case.
        WriteBytesToFile(path("from.bmp"), EncodeBmp(from, 72, {3, 8}, {}));
        WriteBytesToFile(path("to.bmp"), EncodeBmp(to, 72, {3, 8}, {}));
        WriteBytesToFile(path("small.bmp"), EncodeBmp(test::PatternImage(20, 30), 72, {3, 8}, {}));
    }
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    test::TempDir dir;
    const Image from = test::PatternImage(21, 13, 1);
    const Image to = test::PatternImage(21, 13, 2);
};

// Steps 1 to 9 of one run, each as RenderTransitionStep draws it: the blank
// picture has the background colour, the random count starts at 0.
TEST_F(TransitionTest, WritesTheNineInBetweenFrames) {
    const struct {
        TransitionKind kind;
        std::vector<std::string> options;
        std::string extension;
        Rgb blank;
    } cases[] = {
        {TransitionKind::FadeOutIn, {"--background", "16,32,48"}, ".bmp", {16, 32, 48}},
        {TransitionKind::RandomPoints, {}, ".png", {255, 255, 255}},
        {TransitionKind::CenterZoom2, {"--dpi", "300"}, ".bmp", {255, 255, 255}},
    };
    for (const auto& c : cases) {
        // The --kind name is looked up in TransitionKindNames by the enum's value.
        const std::string name(TransitionKindNames()[static_cast<int>(c.kind)]);
        SCOPED_TRACE(name);
        std::vector<std::string> args = {
            "transition", path("from.bmp"),        path("to.bmp"), "--kind", name,
            "-o",         path(name + c.extension)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The random state is reset here and again before the replay below, so both start the same
        // random sequence that RandomPoints draws from.
        ResetTransitionRandomForTesting();
        const CliOutcome result = RunCli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find(path(name + "_09" + c.extension)), std::string::npos);

        ResetTransitionRandomForTesting();
        Image blank(from.width(), from.height());
        // fill takes blue, green, red, the reverse of the order in which the cases list the
        // colour.
        blank.fill(c.blank.blue, c.blank.green, c.blank.red);
        // expected starts as the FROM picture, and RenderTransitionStep changes it in place,
        // carrying randomTotal. Each step therefore builds on the one before, and the steps must
        // be replayed in order from 1.
        Image expected = from;
        int randomTotal = 0;
        for (int step = 1; step <= 9; ++step) {
            RenderTransitionStep(c.kind, step, from, to, blank, expected, randomTotal);
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "_%02d", step);
            EXPECT_EQ(ReadImageFile(path(name + suffix + c.extension)), expected)
                << "step " << step;
        }
        // Only the in-between frames are written: there is no _00 file and no _10 file.
        EXPECT_FALSE(fs::exists(path(name + "_00" + c.extension)));
        EXPECT_FALSE(fs::exists(path(name + "_10" + c.extension)));
    }
}

TEST_F(TransitionTest, RefusesMismatchedPicturesAndUnknownKinds) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> said;
    } cases[] = {
        {{path("from.bmp"), path("small.bmp"), "--kind", "LeftRight"},
         kExitFailure,
         {"must have the same size", "from.bmp is 21 x 13", "small.bmp is 20 x 30"}},
        {{path("from.bmp"), path("to.bmp"), "--kind", "Wipe"},
         kExitUsage,
         {"--kind is one of CrossDissolve, FadeOutIn, LeftRight", "CenterZoom2, not 'Wipe'"}},
        {{path("from.bmp"), path("to.bmp")}, kExitUsage, {"missing --kind"}},
        {{path("from.bmp"), "--kind", "LeftRight"}, kExitUsage, {"missing FROM and TO"}},
    };
    for (const auto& c : cases) {
        // Every case writes to bad.bmp, and the check after the loop shows that none of them wrote
        // even a first frame.
        std::vector<std::string> args = {"transition", "-o", path("bad.bmp")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliOutcome result = RunCli(args);
        // A size mismatch ends with kExitFailure and names both sizes. An unknown or missing
        // --kind and missing pictures are usage errors.
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        for (const std::string& text : c.said) {
            EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
        }
    }
    EXPECT_FALSE(fs::exists(path("bad_01.bmp")));
}

}  // namespace
}  // namespace rw::cli
