#include "cli/edit_subcommand.h"

#include <gtest/gtest.h>

#include "../core/temp_dir.h"
#include "../core/test_image.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/picture_encoders.h"
#include "core/ops/crop_flip.h"
#include "core/ops/pixel_maps.h"
#include "core/ops/resample_image.h"
#include "core/ops/rotate_image.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

class EditTest : public testing::Test {
protected:
    void SetUp() override { WriteBytesToFile(input(), EncodeBmp(picture, 72, {3, 8}, {})); }
    std::string input() const { return (dir.path() / "in.bmp").string(); }
    std::string out(const std::string& name) const { return (dir.path() / name).string(); }
    Image edited(const std::vector<std::string>& operations) {
        std::vector<std::string> args = {"edit", input(), "-o", out("out.bmp")};
        args.insert(args.end(), operations.begin(), operations.end());
        const CliOutcome result = RunCli(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadImageFile(out("out.bmp"));
    }

    test::TempDir dir;
    const Image picture = test::PatternImage(40, 30);
};

// The operations run in the order given, each as the core operation does it.
TEST_F(EditTest, OperationsRunInTheOrderGiven) {
    EXPECT_EQ(edited({"--crop", "0,0,20,10", "--resize", "40x20", "--filter", "triangle"}),
              ResampleImage(CropImage(picture, 0, 0, 20, 10), 40, 20, ResampleFilter::Triangle));
    EXPECT_EQ(edited({"--resize", "20x10", "--crop", "0,0,20,10"}),
              CropImage(ResampleImage(picture, 20, 10, ResampleFilter::Lanczos3), 0, 0, 20, 10));

    Image negative = FlipImage(picture, FlipDirection::Vertical);
    NegativeImage(negative);
    ShiftRGB(negative, 10, 10, 10);
    EXPECT_EQ(edited({"--flip", "v", "--negative", "--brightness", "10"}), negative);

    const Image turned = edited({"--rotate", "90"});
    EXPECT_EQ(turned.width(), 30);
    EXPECT_EQ(turned.height(), 40);

    // --background is the colour a rotation uncovers, also when the output is a
    // format whose writer has a background parameter of its own.
    const Image red = RotateImage(picture, 30, false, Rgb{255, 0, 0});
    EXPECT_EQ(edited({"--rotate", "30", "--background", "255,0,0"}), red);
    const CliOutcome png = RunCli(
        {"edit", input(), "-o", out("out.png"), "--rotate", "30", "--background", "#FF0000"});
    EXPECT_EQ(png.exitCode, 0) << png.err;
    EXPECT_EQ(ReadImageFile(out("out.png")), red);
}

TEST_F(EditTest, BadOperationsAreRefusedAndNothingIsWritten) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--resize", "40"}, "--resize takes WxH"},
        {{"--resize", "40x20", "--filter", "cubic"}, "--filter is one of none, triangle"},
        {{"--crop", "1,2,3"}, "--crop takes L,T,W,H"},
        {{"--contrast", "101"}, "--contrast takes a whole number from -100 to 100"},
        {{"--hsv", "0,0,101"}, "--hsv takes the hue from -180 to 180"},
        {{"--flip", "x"}, "--flip is h or v"},
        {{"--rotate"}, "missing value after --rotate"},
        {{"--sharpen"}, "unknown option '--sharpen'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = {"edit", input(), "-o", out("bad.bmp")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliOutcome result = RunCli(args);
        EXPECT_EQ(result.exitCode, kExitUsage);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out("bad.bmp")));
}

// A crop rectangle that keeps no pixel of the picture is an error naming both,
// where the crop would otherwise hand the whole picture back; one that keeps a
// pixel is clipped to the picture.
TEST_F(EditTest, CropOutsideThePictureIsAnError) {
    const struct {
        std::string crop;
        bool outside;
    } cases[] = {
        {"40,0,5,5", true},                             // just right of the 40 x 30 picture
        {"0,30,5,5", true},                             // just below it
        {"500,500,10,10", true}, {"39,29,5,5", false},  // its last pixel
        {"30,20,50,50", false},                         // reaching beyond it: clipped
        {"500,500,0,0", false},                         // a side of 0: no crop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crop);
        std::filesystem::remove(out("crop.bmp"));
        const CliOutcome result =
            RunCli({"edit", input(), "-o", out("crop.bmp"), "--crop", c.crop});
        if (c.outside) {
            EXPECT_EQ(result.exitCode, kExitFailure);
            EXPECT_NE(result.err.find("The crop " + c.crop +
                                      " lies outside the picture of 40 x 30 pixels."),
                      std::string::npos)
                << result.err;
            EXPECT_FALSE(std::filesystem::exists(out("crop.bmp")));
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.err;
        }
    }
    EXPECT_EQ(edited({"--crop", "30,20,50,50"}), CropImage(picture, 30, 20, 10, 10));
}

}  // namespace
}  // namespace rw::cli
