/*
 * Tests the `avi` subcommand, which builds a movie from a folder or from named pictures, by
 * running it through RunCli and reading the result back with the ffmpeg tools via ProbeAvi,
 * DecodingErrors and DecodeAvi. SetUp fills a pictures folder with three pictures of different
 * sizes and colours, a directory named like a picture and a text file. Each test then runs the
 * command and checks the reported text, the stream's codec, rate and size, and sampled pixel
 * colours of the decoded frames. The refusal cases also check that no output file is left behind,
 * and every test is skipped when the ffmpeg tools are missing.
 */
#include "cli/avi_subcommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/temp_dir.h"
#include "../media/avi_probe.h"
#include "core/base/sanitizer_build.h"
#include "core/base/write_bytes.h"
#include "core/codecs/picture_encoders.h"
#include "run_cli.h"
#include "run_cli_within.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// Image::fill takes blue, green and red in that order, so the Rgb fields are passed reversed here.
Image Filled(int width, int height, Rgb colour) {
    Image image(width, height);
    image.fill(colour.blue, colour.green, colour.red);
    return image;
}

// The colours are far apart, so ShowsColour can tell them from each other and from the white
// background after the movie is encoded and decoded.
constexpr Rgb kRed{220, 20, 20};
constexpr Rgb kGreen{20, 220, 20};
constexpr Rgb kBlue{20, 20, 220};
constexpr Rgb kWhite{255, 255, 255};

class AviSubcommandTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg and ffprobe read the movies back";
        }
        // "sub.png" is a directory with a picture's extension, and notes.txt is not a picture; the
        // folder test expects 3 frames, so both must be passed over. Sizes are 20x12, 8x30 and
        // 16x16.
        fs::create_directory(pictures_);
        fs::create_directory(pictures_ / "sub.png");
        WriteBytesToFile(pictures_ / "img1.png", EncodePng(Filled(20, 12, kRed), 72, {3, 8}, {}));
        WriteBytesToFile(pictures_ / "IMG2.Bmp", EncodeBmp(Filled(8, 30, kGreen), 72, {3, 8}, {}));
        WriteBytesToFile(pictures_ / "img10.gif", EncodeGif(Filled(16, 16, kBlue), {1, 8}, {}));
        test::WriteTextFile(pictures_ / "notes.txt", "not a picture");
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    test::TempDir dir_;
    // Members are initialised in declaration order, so this relies on dir_ being declared first.
    const fs::path pictures_ = dir_ / "pictures";
};

// A folder gives its pictures by name with case ignored: img1, img10, IMG2,
// on a frame as wide as the widest and as high as the highest, white around.
TEST_F(AviSubcommandTest, AFolderGivesItsPicturesInNameOrderAtTheLargestSize) {
    // 20 is the widest picture (img1) and 30 the highest (IMG2); 10 frames/s is the default when
    // --fps is not given.
    const CliOutcome result = RunCli({"avi", pictures_.string(), "-o", path("out.avi")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("3 frames, 20 x 30, 10 frames/s"), std::string::npos) << result.out;

    const test::AviStream stream = test::ProbeAvi(path("out.avi"));
    EXPECT_EQ(stream.codec, "msvideo1");
    EXPECT_EQ(stream.rate, "10/1");
    EXPECT_EQ(stream.frames, 3);
    EXPECT_EQ(stream.width, 20);
    // The command reports 30 but the stream is 32 high, while 20 stays 20; DecodeAvi must be given
    // the stream's size.
    EXPECT_EQ(stream.height, 32);
    EXPECT_EQ(test::DecodingErrors(path("out.avi")), "");
    const std::vector<Image> frames = test::DecodeAvi(path("out.avi"), 20, 32);
    ASSERT_EQ(frames.size(), 3u);
    // Sorting img1, img10 and IMG2 with case ignored puts img10 before IMG2, hence red, blue,
    // green.
    const Rgb order[] = {kRed, kBlue, kGreen};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(test::ShowsColour(frames[k], 1, 1, order[k])) << "frame " << k;
    }
    // Frame 0 is img1, only 12 high, so (17, 29) lies below it on background; frame 1 is img10, 16
    // wide, so x = 17 lies right of it.
    EXPECT_TRUE(test::ShowsColour(frames[0], 17, 29, kWhite));
    EXPECT_TRUE(test::ShowsColour(frames[1], 17, 1, kWhite));
}

// IMG2 (8x30) and img1 (20x12) are both larger than 12x8 in some direction, and frames still come
// out at exactly 12x8.
TEST_F(AviSubcommandTest, NamedPicturesKeepTheirOrderWithTheOptionsGiven) {
    const CliOutcome result =
        RunCli({"avi", (pictures_ / "IMG2.Bmp").string(), (pictures_ / "img1.png").string(),
                "--fps", "25", "--size", "12x8", "--background", "#0000FF", "-o", path("out.avi")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const test::AviStream stream = test::ProbeAvi(path("out.avi"));
    EXPECT_EQ(stream.rate, "25/1");
    EXPECT_EQ(stream.width, 12);
    EXPECT_EQ(stream.height, 8);
    const std::vector<Image> frames = test::DecodeAvi(path("out.avi"), 12, 8);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(test::ShowsColour(frames[0], 1, 1, kGreen));
    // #0000FF is pure blue as Rgb {red, green, blue}; x = 9 lies right of the 8-wide green
    // picture, so it shows the background.
    EXPECT_TRUE(test::ShowsColour(frames[0], 9, 1, {0, 0, 255}));
    EXPECT_TRUE(test::ShowsColour(frames[1], 9, 5, kRed));
}

TEST_F(AviSubcommandTest, RefusesWhatCannotBecomeAMovie) {
    const fs::path broken = dir_ / "broken.png";
    test::WriteTextFile(broken, "not a picture");
    const std::string folder = pictures_.string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    } cases[] = {
        {{folder}, kExitUsage, "missing -o OUT.avi"},
        {{"-o", path("out.avi")}, kExitUsage, "missing pictures"},
        {{folder, "-o", path("out.avi"), "--fps", "31"}, kExitUsage, "--fps takes"},
        {{folder, "-o", path("out.avi"), "--fps", "ten"}, kExitUsage, "--fps takes"},
        {{folder, "-o", path("out.avi"), "--size", "0x5"}, kExitUsage, "--size takes"},
        {{folder, "-o", path("out.avi"), "--size", "640"}, kExitUsage, "--size takes"},
        {{folder, "-o", path("out.avi"), "--background", "red"}, kExitUsage, "--background takes"},
        {{folder, "-o", path("out.avi"), "--quality", "5"}, kExitUsage, "unknown option"},
        {{(pictures_ / "img1.png").string(), "-o", path("out.avi")},
         kExitFailure,
         "The images quantity must be more, than 1"},
        {{folder, broken.string(), "-o", path("out.avi")},
         kExitFailure,
         "Cannot read the image " + broken.string()},
        {{folder, broken.string(), "--size", "8x8", "-o", path("out.avi")},
         kExitFailure,
         "Cannot read the image " + broken.string()},
        // A name mistyped is reported, not left out of the movie.
        {{(pictures_ / "img1.png").string(), path("typo.png"), "-o", path("out.avi")},
         kExitFailure,
         "Cannot read the image " + path("typo.png") + ": No such file or directory"},
        {{(pictures_ / "img1.png").string(), path("typo.png"), "--size", "8x8", "-o",
          path("out.avi")},
         kExitFailure,
         "Cannot read the image " + path("typo.png") + ": No such file or directory"},
    };
    // Each case gets "avi" prepended; the output file name is the same for all cases, so a case
    // that wrongly wrote it would also fail every later case's check.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"avi"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliOutcome result = RunCli(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.said << ": " << result.err;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // Neither usage errors nor failures may leave a partial movie behind.
        EXPECT_FALSE(fs::exists(path("out.avi")));
    }
    // The whole run of cases left nothing in dir_ besides what the test itself made.
    EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"broken.png", "pictures"}));
}

// Every picture is read before the movie is begun: 69 bytes declaring 10000 x
// 10000 pixels are refused in little memory, not after frames of that size
// (300 MB each, several in flight) were made and encoded.
TEST_F(AviSubcommandTest, PicturesThatCannotBeReadAreRefusedBeforeTheFrames) {
#if defined(RW_ADDRESS_SANITIZER) || defined(RW_THREAD_SANITIZER)
    // The memory limit given to RunCliWithin would break the sanitizer's own reservations, so the
    // test cannot run there.
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
    const std::string huge = (fs::path(RW_READER_REPRO_DIR) / "huge_decl_10000.png").string();
    // The limit is 512 << 20 = 536870912 bytes, far less than one 10000 x 10000 frame; the huge
    // picture is named last, so the error proves it was read before any frame from the first two
    // was made.
    const CliOutcome result =
        RunCliWithin({"avi", (pictures_ / "img1.png").string(), (pictures_ / "IMG2.Bmp").string(),
                      huge, "-o", path("out.avi")},
                     std::uint64_t{512} << 20);
    EXPECT_EQ(result.exitCode, kExitFailure) << result.err;
    EXPECT_NE(result.err.find("Cannot read the image " + huge +
                              ": a picture of 10000 x 10000 pixels is declared"),
              std::string::npos)
        << result.err;
    // No movie file may exist after the refusal.
    EXPECT_FALSE(fs::exists(path("out.avi")));
}

}  // namespace
}  // namespace rw::cli
