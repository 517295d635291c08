/*
 * Drives the convert subcommand through RunCli on a 40 x 24 pattern picture that the fixture saves
 * as PNG in a fresh temporary folder. The first test converts the picture to several formats with
 * different options. It then checks the header bytes that each option sets, following the
 * published layouts of BMP, GIF, PNG, PCX and TGA. Other tests compare the converted pixels with
 * the source and, when ImageMagick is installed, check JPEG and TIFF settings with its identify
 * tool. The last tests check the error text and exit code for bad arguments and for a missing
 * input, and check ParseColourArgument on its own.
 */
#include "cli/convert_subcommand.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "../core/run_command.h"
#include "../core/temp_dir.h"
#include "../core/test_image.h"
#include "cli/format_options.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/picture_encoders.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file gives an empty vector, so the later at() calls
// throw and the case fails instead of reading past the end.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 16-bit read: bytes 0x10, 0x27 give 0x2710 = 10000, the pixels per metre that 254
// dpi works out to.
int Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}

class ConvertTest : public testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so every test starts from a freshly written input file.
        WriteBytesToFile(input(), EncodePng(picture, 72, {3, 8}, DefaultSaveParams().png));
    }
    fs::path input() const { return dir.path() / "in.png"; }
    std::string out(const std::string& name) const { return (dir.path() / name).string(); }

    test::TempDir dir;
    const Image picture = test::PatternImage(40, 24);
};

// Each case converts the test picture with some options and checks the bytes
// of the file's header that the options set.
TEST_F(ConvertTest, OptionsReachTheFile) {
    struct Case {
        std::string output;
        std::vector<std::string> options;
        std::function<void(const std::vector<std::uint8_t>&)> check;
    };
    // Every case writes to its own file name, and the extension chooses the output format.
    const std::vector<Case> cases = {
        {"palette.bmp",
         {"--colors", "256", "--compression", "rle", "--dpi", "254"},
         [](const auto& b) {
             EXPECT_EQ(Le16(b, 28), 8);      // bits per pixel
             EXPECT_EQ(b.at(30), 1);         // BI_RLE8
             EXPECT_EQ(Le16(b, 38), 10000);  // pixels per metre
         }},
        {"default.bmp", {}, [](const auto& b) { EXPECT_EQ(Le16(b, 28), 24); }},
        {"sixteen.gif",
         {"--colors", "16", "--interlace"},
         [](const auto& b) {
             EXPECT_EQ(b.at(10) & 0x87, 0x83);  // global table of 2^(3+1) entries
             // A GIF's 6-byte signature and 7-byte screen descriptor take 13 bytes, followed by 16
             // three-byte palette entries, so the image descriptor starts at 61. The 0x2C checked
             // there is the image separator.
             const std::size_t descriptor = 13 + 3 * 16;
             ASSERT_EQ(b.at(descriptor), 0x2C);
             EXPECT_EQ(b.at(descriptor + 9) & 0x40, 0x40);  // interlaced
         }},
        {"adam7.png",
         {"--colors", "256", "--interlace", "--level", "9"},
         [](const auto& b) {
             // In a PNG, the IHDR data starts after the 8-byte signature and 8 bytes of chunk
             // length and type. That puts the colour type at offset 25 and the interlace method at
             // 28.
             EXPECT_EQ(b.at(25), 3);  // palette colour type
             EXPECT_EQ(b.at(28), 1);  // Adam7
         }},
        {"plain.pcx",
         {"--compression", "none", "--colors", "16"},
         [](const auto& b) {
             // Sixteen colours are stored as four one-bit planes, the PCX planar layout.
             EXPECT_EQ(b.at(2), 0);   // not run-length coded
             EXPECT_EQ(b.at(3), 1);   // one bit per plane
             EXPECT_EQ(b.at(65), 4);  // four planes
         }},
        {"named.tga",
         {"--compression", "none", "--colors", "256", "--name", "Frame 7"},
         [](const auto& b) {
             EXPECT_EQ(b.at(0), 7);  // image ID length
             EXPECT_EQ(b.at(2), 1);  // colour-mapped, not run-length coded
             // The 7-byte ID follows the 18-byte TGA header, matching the length in byte 0.
             EXPECT_EQ(std::string(b.begin() + 18, b.begin() + 25), "Frame 7");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {"convert", input().string(), "-o", out(c.output)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliOutcome result = RunCli(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The summary line takes the format name from the same lookup by extension, so the test
        // follows any renaming of a format.
        EXPECT_EQ(result.out,
                  out(c.output) + ": 40 x 24, " +
                      std::string(DescribeOutputFormat(*OutputFormatOfPath(c.output)).name) + "\n");
        c.check(ReadAll(out(c.output)));
    }
}

TEST_F(ConvertTest, ConvertedPixelsAreTheInputsAndIndependentReadersAgree) {
    ASSERT_EQ(RunCli({"convert", input().string(), "-o", out("copy.bmp")}).exitCode, 0);
    const Image copy = ReadImageFile(out("copy.bmp"));
    ASSERT_EQ(copy.width(), picture.width());
    for (int y = 0; y < picture.height(); ++y) {
        // Each row holds 3 bytes per pixel, and every byte must survive the BMP round trip.
        ASSERT_TRUE(std::equal(picture.row(y), picture.row(y) + 3 * picture.width(), copy.row(y)))
            << "row " << y;
    }

    // The rest needs ImageMagick's identify as an independent reader; without it the test is
    // skipped after the pixel check.
    if (!test::HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    ASSERT_EQ(RunCli({"convert", input().string(), "-o", out("q.jpg"), "--quality", "90",
                      "--progressive", "--color-space", "ycbcr", "--dpi", "300"})
                  .exitCode,
              0);
    const std::string jpeg = test::RunCommand(
        "identify -format '%Q %[interlace] %x %[colorspace]' '" + out("q.jpg") + "'");
    // identify reports a progressive JPEG's interlace as "JPEG" and the decoded colour space as
    // sRGB, even though the file was written as YCbCr.
    EXPECT_EQ(jpeg, "90 JPEG 300 sRGB");
    ASSERT_EQ(RunCli({"convert", input().string(), "-o", out("fax.tif"), "--compression", "g4",
                      "--colors", "2"})
                  .exitCode,
              0);
    // %C is the compression and %z the bit depth: two colours give one bit per pixel.
    EXPECT_EQ(test::RunCommand("identify -format '%C %z' '" + out("fax.tif") + "'"), "Group4 1");
}

TEST_F(ConvertTest, BadArgumentsAndFilesAreReported) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"convert", "in.png"}, kExitUsage, "missing -o OUT.EXT"},
        {{"convert", "-o", "x.bmp"}, kExitUsage, "missing IN"},
        {{"convert", "in.png", "-o", "x.webp"}, kExitUsage, "the output must end in .bmp, .jpg"},
        {{"convert", "in.png", "-o", "x.png", "--quality", "80"},
         kExitUsage,
         "--quality does not apply to PNG files"},
        {{"convert", "in.png", "-o", "x.jpg", "--quality", "101"},
         kExitUsage,
         "--quality takes a whole number from 0 to 100, not '101'"},
        {{"convert", "in.png", "-o", "x.tif", "--compression", "rle"},
         kExitUsage,
         "--compression for TIF files is one of none, ccitt1d, g3, g3-2d, g4, lzw, oldjpeg, "
         "jpeg, packbits, not 'rle'"},
        {{"convert", "in.png", "-o", "x.gif", "--background", "#12345"},
         kExitUsage,
         "--background takes a colour as #RRGGBB or R,G,B, not '#12345'"},
        {{"convert", "in.png", "-o", "x.bmp", "--dpi", "0"},
         kExitUsage,
         "--dpi takes a whole number from 1 to 65535, not '0'"},
        {{"convert", "in.png", "-o", "x.jpg", "--quality"},
         kExitUsage,
         "missing value after --quality"},
        {{"convert", "missing.png", "-o", "x.bmp"},
         kExitFailure,
         "Cannot read the image missing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliOutcome result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

TEST(ParseColourArgumentTest, AcceptsHexAndTriples) {
    EXPECT_EQ(ParseColourArgument("#FF8001"), (Rgb{255, 128, 1}));
    EXPECT_EQ(ParseColourArgument("12,0,255"), (Rgb{12, 0, 255}));
    // Rejected inputs cover empty text, short or non-hex codes, the wrong number of parts, parts
    // outside 0 to 255, and parts that are not numbers.
    for (const char* bad :
         {"", "#FF80", "#GG0000", "1,2", "1,2,3,4", "1,2,256", "-1,2,3", "a,b,c"}) {
        EXPECT_FALSE(ParseColourArgument(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace rw::cli
