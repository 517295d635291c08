/*
 * Exercises the BMP frame file codec. WriteFrameFile writes the 54-byte header built by BmpHeader,
 * then bottom-up 24-bit rows padded to four bytes; ReadFrameFile returns the image and its
 * resolution whatever the file's name ends in. Tests compare exact bytes, round trips and the dpi
 * handling of ClampDpi and PixelsPerMetre, then damage a valid file field by field and expect an
 * Error that names the check which failed. A forked child under an address-space limit shows that
 * the declared size is checked before allocating, and ImageMagick, when installed, both reads our
 * files and writes files for our reader.
 */
#include "core/codecs/frame_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/sanitizer_build.h"
#include "run_command.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PatternImage;
using test::PixelAt;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file; a file that cannot be opened gives an empty vector.
Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Stores v little-endian in bytes at to at + 3, which must already exist.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A 3 x 2 picture: rows of 9 bytes, padded to 12.
Image ThreeByTwo() {
    Image image(3, 2);
    // Pixel (x, y) gets 1 + 3 * (3y + x) and the next two values, so (0, 1) is 10, 11, 12: the
    // first bytes of the bottom row in the file below. No two bytes are equal, so any misplaced
    // byte shows.
    std::uint8_t value = 1;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x, value += 3) {
            test::SetPixel(image, x, y, {value, std::uint8_t(value + 1), std::uint8_t(value + 2)});
        }
    }
    return image;
}

// Each test gets a fresh temporary directory for its files.
class BmpCodecTest : public testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(BmpCodecTest, WritesHeaderAndBottomUpPaddedRowsByteByByte) {
    const auto file = dir_ / "0.zek";
    WriteFrameFile(file, ThreeByTwo(), 100);

    const Bytes expected = {
        'B',  'M',                   // signature
        78,   0,    0,  0,           // file size: 54 + 12 * 2
        0,    0,    0,  0,           // reserved
        54,   0,    0,  0,           // offset of the pixels
        40,   0,    0,  0,           // information header size
        3,    0,    0,  0,           // width
        2,    0,    0,  0,           // height, positive: bottom-up
        1,    0,                     // planes
        24,   0,                     // bits per pixel
        0,    0,    0,  0,           // no compression
        24,   0,    0,  0,           // pixel data size
        0x61, 0x0F, 0,  0,           // 3937 pixels per metre across
        0x61, 0x0F, 0,  0,           // and down
        0,    0,    0,  0,           // colours used
        0,    0,    0,  0,           // important colours
        10,   11,   12, 13, 14, 15,  // bottom row first, blue green red
        16,   17,   18, 0,  0,  0,   // padding to 12 bytes
        1,    2,    3,  4,  5,  6,   // top row
        7,    8,    9,  0,  0,  0,
    };
    EXPECT_EQ(ReadBytes(file), expected);
    // The header alone is the first 54 bytes of the written file.
    EXPECT_EQ(BmpHeader(ThreeByTwo(), 100), Bytes(expected.begin(), expected.begin() + 54));
}

// Resolutions outside [kMinDpi, kMaxDpi] are clamped before converting, so no
// value overflows the 32-bit field or goes negative.
TEST(BmpHeaderTest, PixelsPerMetreIsRoundedToNearestAfterClamping) {
    // Pixels per metre are dpi divided by 0.0254 and rounded: 96 gives 3779.5, which rounds to
    // 3780, and 65535 gives 2580118.1, which rounds to 2580118.
    const struct {
        int dpi;
        int clamped;
        std::int32_t ppm;
    } cases[] = {
        {100, 100, 3937},
        {96, 96, 3780},
        {72, 72, 2835},
        {300, 300, 11811},
        {150, 150, 5906},
        {1, 1, 39},
        {0, 1, 39},
        {-5, 1, 39},
        {INT_MIN, 1, 39},
        {65535, 65535, 2580118},
        {65536, 65535, 2580118},
        {INT_MAX, 65535, 2580118},
    };
    for (const auto& [dpi, clamped, ppm] : cases) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(ClampDpi(dpi), clamped);
        EXPECT_EQ(PixelsPerMetre(dpi), ppm);
        const Bytes header = BmpHeader(Image(1, 1), dpi);
        // Bytes 38 and 42 hold the horizontal and vertical resolution: the 14-byte file header
        // plus 24 and 28 bytes into the information header.
        for (std::size_t at : {38u, 42u}) {
            // The top byte is widened before its shift of 24, since a byte promoted to int and
            // shifted into bit 31 does not fit a signed int.
            const std::uint32_t stored = header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                         static_cast<std::uint32_t>(header[at + 3]) << 24;
            EXPECT_EQ(stored, static_cast<std::uint32_t>(ppm)) << "at byte " << at;
        }
    }
}

TEST_F(BmpCodecTest, RoundTripKeepsEveryPixelAndTheResolution) {
    const struct {
        int width;
        int height;
        int dpi;
    } cases[] = {
        {1, 1, 96},   {2, 1, 72}, {3, 2, 100}, {4, 4, 300},    {5, 7, 96},
        {31, 3, 120}, {1, 9, 96}, {33, 1, 1},  {257, 130, 96}, {2, 2, kMaxDpi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        const Image image = PatternImage(c.width, c.height, c.width + c.height);
        const auto file = dir_ / "round.zek";
        WriteFrameFile(file, image, c.dpi);
        // The stride includes the padding: 257 pixels take 771 bytes, stored as 772.
        EXPECT_EQ(std::filesystem::file_size(file), 54 + image.stride() * c.height);
        const FrameFileData read = ReadFrameFile(file);
        EXPECT_EQ(read.image, image);
        EXPECT_EQ(read.dpi, c.dpi);
    }
}

TEST_F(BmpCodecTest, WriteReplacesALongerFile) {
    const auto file = dir_ / "0.zek";
    WriteFrameFile(file, PatternImage(40, 40), 96);
    WriteFrameFile(file, PatternImage(1, 1), 96);
    // The smaller second write must replace the file, not overwrite its start: 58 is 54 plus one
    // row of 3 bytes padded to 4.
    EXPECT_EQ(std::filesystem::file_size(file), 58u);
    EXPECT_EQ(ReadFrameFile(file).image, PatternImage(1, 1));
}

TEST_F(BmpCodecTest, WriteFailuresThrowNamingTheFile) {
    EXPECT_THROW(WriteFrameFile(dir_ / "empty.zek", Image(), 96), Error);

    // The directory does not exist, so the file cannot be created, and the message must carry the
    // path.
    const auto file = dir_ / "missing" / "0.zek";
    try {
        WriteFrameFile(file, PatternImage(2, 2), 96);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

TEST_F(BmpCodecTest, ReadsTopDownRowsAndIgnoresWhatThePaddingHolds) {
    const Image image = ThreeByTwo();
    Bytes bytes = BmpHeader(image, 96);
    // A negative height marks rows stored top first, so the rows are appended in order. Each is
    // padded with bytes that are not zero, to show the reader skips the padding.
    Put32(bytes, 22, static_cast<std::uint32_t>(-2));
    for (int y = 0; y < 2; ++y) {
        bytes.insert(bytes.end(), image.row(y), image.row(y) + 9);
        bytes.insert(bytes.end(), {0xAB, 0xCD, 0xEF});
    }
    const auto file = dir_ / "topdown.bmp";
    WriteBytes(file, bytes);

    const FrameFileData read = ReadFrameFile(file);
    EXPECT_EQ(read.image, image);
    EXPECT_EQ(read.dpi, 96);
}

// Every case starts from a valid 3 x 2 file and damages it.
TEST_F(BmpCodecTest, RefusesDamagedOrUnsupportedFilesWithAnError) {
    // Each reason is a fragment of the expected message, so a case passes only if the intended
    // check rejects it.
    constexpr const char* kShort = "too short";
    constexpr const char* kTruncated = "truncated";
    constexpr const char* kUnsupported = "only uncompressed 24-bit";
    constexpr const char* kBadSize = "invalid image size";
    constexpr const char* kTooLarge = "too large";
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;  // part of the message, to show which check caught it
    } cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, kShort},
        {"shorter than the headers", [](Bytes& b) { b.resize(30); }, kShort},
        {"pixel data cut short", [](Bytes& b) { b.pop_back(); }, kTruncated},
        {"only the headers", [](Bytes& b) { b.resize(54); }, kTruncated},
        {"wrong signature", [](Bytes& b) { b[0] = 'X'; }, "not a Windows bitmap"},
        {"8-bit palette bitmap", [](Bytes& b) { b[28] = 8; }, kUnsupported},
        {"32-bit bitmap", [](Bytes& b) { b[28] = 32; }, kUnsupported},
        {"run-length compressed", [](Bytes& b) { b[30] = 1; }, kUnsupported},
        {"12-byte core header", [](Bytes& b) { Put32(b, 14, 12); }, kUnsupported},
        {"zero width", [](Bytes& b) { Put32(b, 18, 0); }, kBadSize},
        {"negative width", [](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-3)); },
         kBadSize},
        {"zero height", [](Bytes& b) { Put32(b, 22, 0); }, kBadSize},
        {"most negative height", [](Bytes& b) { Put32(b, 22, 0x80000000u); }, kBadSize},
        {"100000 x 100000 in a tiny file",
         [](Bytes& b) {
             // Offsets 18 and 22 hold width and height. 100000 exceeds the side limit, while 20000
             // below passes it and is stopped only by the 24 bytes of pixels that follow.
             Put32(b, 18, 100000);
             Put32(b, 22, 100000);
         },
         kTooLarge},
        // Allowed, so only the file size can stop a 1.2 GB allocation.
        {"20000 x 20000 in a tiny file",
         [](Bytes& b) {
             Put32(b, 18, 20000);
             Put32(b, 22, 20000);
         },
         kTruncated},
        {"width just too large", [](Bytes& b) { Put32(b, 18, Image::kMaxSide + 1); }, kTooLarge},
        {"pixels start past the end", [](Bytes& b) { Put32(b, 10, 1000); }, kTruncated},
        {"pixels start inside the headers", [](Bytes& b) { Put32(b, 10, 10); }, kTruncated},
        {"pixels start near 4 GiB", [](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); }, kTruncated},
    };
    Bytes valid;
    {
        const auto file = dir_ / "valid.zek";
        WriteFrameFile(file, ThreeByTwo(), 96);
        valid = ReadBytes(file);
        // 54 header bytes plus two rows of 12.
        ASSERT_EQ(valid.size(), 78u);
    }
    const auto file = dir_ / "damaged.zek";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so damage never accumulates.
        Bytes bytes = valid;
        c.damage(bytes);
        WriteBytes(file, bytes);
        try {
            ReadFrameFile(file);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }

    // A file one byte short must name its path in the message.
    WriteBytes(file, Bytes(valid.begin(), valid.end() - 1));
    try {
        ReadFrameFile(file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadFrameFile(dir_ / "no such file.zek"), Error);
    // Reading a directory throws Error as well.
    EXPECT_THROW(ReadFrameFile(dir_.path()), Error);
}

// 30000 x 17000 is within the limits but needs 1.5 GB; with less address space
// than that, only checking the file size before allocating avoids bad_alloc.
TEST_F(BmpCodecTest, DeclaredSizeIsCheckedAgainstTheFileBeforeAllocating) {
#if defined(RW_ADDRESS_SANITIZER) || defined(RW_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#endif
    const auto file = dir_ / "huge.zek";
    WriteFrameFile(file, ThreeByTwo(), 96);
    Bytes bytes = ReadBytes(file);
    // At 30000 pixels a row is 90000 bytes, so 17000 rows need about 1.53 GB, above the 1 GiB the
    // child may address.
    Put32(bytes, 18, 30000);
    Put32(bytes, 22, 17000);
    WriteBytes(file, bytes);

    // Forking confines the address-space limit to the child, which reports its outcome only
    // through its exit status.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit{1u << 30, 1u << 30};
        // If the limit cannot be set, the child exits with 10, since without it the read proves
        // nothing.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(10);
        }
        // Every outcome ends in _exit, which skips the destructors and atexit handlers the child
        // copied from the test process; a read that succeeds, or throws anything other than Error
        // or bad_alloc, falls through to 12.
        try {
            ReadFrameFile(file);
        } catch (const Error&) {
            ::_exit(0);
        } catch (const std::bad_alloc&) {
            ::_exit(11);
        } catch (...) {
        }
        ::_exit(12);
    }
    int status = 0;
    // waitpid reaps the child; only a normal exit with status 0 means an Error came before any
    // large allocation.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: bad_alloc, 12: no rw::Error";
}

// ImageMagick as a reader and writer that shares no code with ours.
class BmpCodecImageMagickTest : public BmpCodecTest {
protected:
    void SetUp() override {
        // Tests on this fixture are skipped rather than failed when ImageMagick is absent.
        if (!test::HaveImageMagick()) {
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        }
    }

    static std::string Run(const std::string& command) { return test::RunCommand(command); }

    static std::string Quoted(const std::filesystem::path& path) {
        return "'" + path.string() + "'";
    }

    // The picture as ImageMagick decodes it, by (x, y).
    static std::map<std::pair<int, int>, Bgr> PixelsByImageMagick(
        const std::filesystem::path& file) {
        std::map<std::pair<int, int>, Bgr> pixels;
        // The bmp: prefix makes ImageMagick decode the file as BMP despite the .zek name. txt:-
        // prints one line per pixel beginning "x,y: (r,g,b", at 8 bits per channel.
        const std::string text = Run("convert bmp:" + Quoted(file) + " -depth 8 txt:-");
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = text.substr(start, end - start);
            int x, y, r, g, b;
            // Lines that do not match, such as the header line, are skipped; colours are stored
            // blue first so they compare with PixelAt.
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) == 5) {
                pixels[{x, y}] = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
            }
            start = end + 1;
        }
        return pixels;
    }
};

TEST_F(BmpCodecImageMagickTest, ReadsOurFiles) {
    const Image image = PatternImage(7, 5);
    const auto file = dir_ / "0.zek";
    WriteFrameFile(file, image, 96);

    // BMP3, the picture's 7 x 5 size and 8 bits per channel show that ImageMagick took our file
    // for a plain 24-bit bitmap.
    EXPECT_EQ(Run("identify -format '%m %w %h %z' bmp:" + Quoted(file)), "BMP3 7 5 8");
    const auto pixels = PixelsByImageMagick(file);
    ASSERT_EQ(pixels.size(), 35u);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(pixels.at({x, y}), PixelAt(image, x, y)) << x << "," << y;
        }
    }
}

TEST_F(BmpCodecImageMagickTest, ReadsItsFiles) {
    // bmp3 writes the 40-byte information header, bmp the 124-byte one.
    for (const char* format : {"bmp3", "bmp"}) {
        SCOPED_TRACE(format);
        const auto file = dir_ / "magick.bmp";
        // A plasma with a fixed seed gives a repeatable picture of varied colours; TrueColor keeps
        // it at 24 bits instead of a palette.
        Run("convert -size 9x6 -seed 3 plasma: -type TrueColor " + std::string(format) + ":" +
            Quoted(file));
        const auto pixels = PixelsByImageMagick(file);
        ASSERT_EQ(pixels.size(), 54u);
        const Image image = ReadFrameFile(file).image;
        ASSERT_EQ(image.width(), 9);
        ASSERT_EQ(image.height(), 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 9; ++x) {
                EXPECT_EQ(PixelAt(image, x, y), pixels.at({x, y})) << x << "," << y;
            }
        }
    }
}

TEST_F(BmpCodecImageMagickTest, RefusesItsPaletteFiles) {
    const auto file = dir_ / "palette.bmp";
    // A palette file is an 8-bit bitmap, which the reader refuses as not 24-bit.
    Run("convert -size 4x4 xc:red -type Palette bmp3:" + Quoted(file));
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_THROW(ReadFrameFile(file), Error);
}

}  // namespace
}  // namespace rw
