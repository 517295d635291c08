#include "core/codecs/gif_animation.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/wait_until.h"
#include "core/base/error.h"
#include "core/codecs/image_readers.h"
#include "temp_dir.h"
#include "test_gif.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::TempDir;
using namespace test::gif;
using Bytes = std::vector<std::uint8_t>;

const Bgr kWhite{255, 255, 255};
const Bgr kBlack{0, 0, 0};
// A composed frame as text: one character per pixel, rows joined by '|'.
std::string Picture(const Image& image) {
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0) {
            text += '|';
        }
        for (int x = 0; x < image.width(); ++x) {
            const Bgr c = PixelAt(image, x, y);
            char letter = '?';
            for (int i = 0; i < 16; ++i) {
                if (c == globalColour(i)) {
                    letter = "0123456789abcdef"[i];
                }
            }
            if (c == kWhite) {
                letter = 'W';
            } else if (c == kBlack) {
                letter = 'K';
            } else if (c == kLocalX) {
                letter = 'X';
            } else if (c == kLocalY) {
                letter = 'Y';
            }
            text += letter;
        }
    }
    return text;
}

Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct Read {
    std::vector<std::string> pictures;
    std::vector<int> delays;
    std::string error;
};

Read ReadAll(const std::filesystem::path& path) {
    Read read;
    try {
        const int count = ReadGifAnimation(path, [&read](const GifAnimationFrame& frame) {
            read.pictures.push_back(Picture(frame.image));
            read.delays.push_back(frame.delayHundredths);
        });
        EXPECT_EQ(count, static_cast<int>(read.pictures.size()));
    } catch (const Error& e) {
        read.error = e.what();
    }
    return read;
}

TEST(GifAnimationTest, ComposesFramesAsAViewerShowsThem) {
    const struct {
        const char* name;
        TestGif gif;
        std::vector<std::string> pictures;
        std::vector<int> delays;
    } cases[] = {
        {"left in place, then a smaller offset frame with a transparent index",
         {4,
          3,
          true,
          0,
          {{0, 0, "1111|1111|1111", Control(DISPOSE_DO_NOT, 10)},
           {1, 1, "23|32", Control(DISPOSAL_UNSPECIFIED, 20, 3)}}},
         {"1111|1111|1111", "1111|1211|1121"},
         {10, 20}},
        {"restored to the background, which is the global entry at its index",
         {3,
          2,
          true,
          5,
          {{1, 0, "11|11", Control(DISPOSE_BACKGROUND, 7)},
           {0, 1, "2", std::nullopt},
           {2, 0, "3", Control(DISPOSE_DO_NOT, 4)}}},
         {"511|511", "555|255", "553|255"},
         {7, 0, 4}},
        {"restored to what was under the image",
         {4,
          2,
          true,
          0,
          {{0, 0, "1111|1111", Control(DISPOSE_DO_NOT, 1)},
           {0, 0, "22", Control(DISPOSE_PREVIOUS, 2)},
           {3, 1, "3", Control(DISPOSE_DO_NOT, 3)}}},
         {"1111|1111", "2211|1111", "1111|1113"},
         {1, 2, 3}},
        {"interlaced rows come out in screen order",
         {2, 10, true, 0, {{0, 0, "00|11|22|33|44|55|66|77|88|99", std::nullopt, true}}},
         {"00|11|22|33|44|55|66|77|88|99"},
         {0}},
        {"local colour table; no global table gives a white background",
         {3, 2, false, 0, {{1, 0, "01", Control(DISPOSE_DO_NOT, 5), false, true}}},
         {"WXY|WWW"},
         {5}},
        {"background index outside the global table gives white",
         {2, 1, true, 200, {{0, 0, "3", std::nullopt}}},
         {"3W"},
         {0}},
        {"an image partly off the screen is clipped, also when restored",
         {3,
          3,
          true,
          0,
          {{2, 1, "123|456|789", Control(DISPOSE_BACKGROUND, 0)},
           {1, 2, "ab|cd", Control(DISPOSE_PREVIOUS, 0)},
           {0, 0, "e", std::nullopt}}},
         {"000|001|004", "000|000|0ab", "e00|000|000"},
         {0, 0, 0}},
        {"images wholly off the screen, to the right and below, restored",
         {4,
          2,
          true,
          0,
          {{0, 0, "1111|1111", Control(DISPOSE_DO_NOT, 1)},
           {10, 0, "22", Control(DISPOSE_PREVIOUS, 2)},
           {0, 5, "3", Control(DISPOSE_PREVIOUS, 3)},
           {1, 1, "4", std::nullopt}}},
         {"1111|1111", "1111|1111", "1111|1111", "1111|1411"},
         {1, 2, 3, 0}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGif(dir / "a.gif", c.gif);
        const Read read = ReadAll(dir / "a.gif");
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.pictures, c.pictures);
        EXPECT_EQ(read.delays, c.delays);
    }
}

// Ten frames of 3 x 2, each one pixel more of colour 1 (the last two are the
// whole screen again), so each tells which it is.
TestGif TenFrames() {
    TestGif gif{3, 2, true, 0, {}};
    for (int i = 0; i < 10; ++i) {
        const int x = std::min(i, 6) - 1;
        gif.images.push_back(
            {x < 0 ? 0 : x % 3, x < 0 ? 0 : x / 3, x < 0 ? "0" : "1", Control(DISPOSE_DO_NOT, i)});
    }
    return gif;
}

// The bytes with a comment of `length` bytes after the 16-colour global table.
Bytes WithComment(const Bytes& gif, std::size_t length) {
    Bytes comment = {0x21, 0xFE};
    for (std::size_t left = length; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, 255);
        comment.push_back(static_cast<std::uint8_t>(n));
        comment.insert(comment.end(), n, 'x');
        left -= n;
    }
    comment.push_back(0);
    Bytes padded = gif;
    padded.insert(padded.begin() + 13 + 48, comment.begin(), comment.end());
    return padded;
}

TEST(GifAnimationTest, DamagedFilesGiveTheReasonAfterTheFramesBeforeThem) {
    TempDir dir;
    const TestGif twoFrames{3,
                            2,
                            true,
                            0,
                            {{0, 0, "123|456", Control(DISPOSE_DO_NOT, 9)},
                             {0, 0, "789|abc", Control(DISPOSE_DO_NOT, 9)}}};
    WriteGif(dir / "two.gif", twoFrames);
    const Bytes whole = ReadBytes(dir / "two.gif");
    // Without the trailer, the data's end and some of the second image's data.
    const Bytes truncated(whole.begin(), whole.end() - 4);
    // Ten frames cut in the eighth, past more frames than are decoded ahead
    // of the caller: the first seven end where a file of them has its trailer.
    TestGif seven = TenFrames();
    seven.images.resize(7);
    WriteGif(dir / "seven.gif", seven);
    WriteGif(dir / "ten.gif", TenFrames());
    const Bytes ten = ReadBytes(dir / "ten.gif");
    const Bytes cutInEighth(
        ten.begin(),
        ten.begin() + static_cast<std::ptrdiff_t>(ReadBytes(dir / "seven.gif").size() + 12));

    Bytes huge = whole;  // the logical screen, little-endian at 6..9
    huge[6] = huge[7] = huge[8] = huge[9] = 0xff;
    Bytes wide = whole;  // 20000 x 20000: within the limits, far beyond what 3 x 2 pixels draw
    wide[6] = wide[8] = 0x20;
    wide[7] = wide[9] = 0x4e;

    // giflib writes no image without a colour table: drop the global one, the
    // 48 bytes after the screen descriptor, and its flag.
    WriteGif(dir / "untabled.gif", {2, 1, true, 0, {{0, 0, "01", std::nullopt}}});
    Bytes untabled = ReadBytes(dir / "untabled.gif");
    untabled[10] &= 0x7f;
    untabled.erase(untabled.begin() + 13, untabled.begin() + 13 + 48);
    WriteGif(dir / "empty.gif", {2, 1, true, 0, {}});

    const struct {
        const char* name;
        std::optional<Bytes> bytes;  // none: no such file
        std::string reason;
        std::vector<std::string> pictures;
    } cases[] = {
        {"truncated in the second frame", truncated, "the file is truncated", {"123|456"}},
        {"logical screen of 4 gigapixels",
         huge,
         "The image is too large (65535 x 65535 pixels)",
         {}},
        // Two images of six pixels, 5 bytes of data each: codes of 5 bits
        // for clear, the six pixels and end.
        {"logical screen of 400 megapixels drawn by six",
         wide,
         "a picture of 20000 x 20000 pixels is declared, more than 10 bytes of data can hold",
         {}},
        {"the same padded by a comment to more than such a screen needs",
         WithComment(wide, 120000),
         "a picture of 20000 x 20000 pixels is declared, more than 10 bytes of data can hold",
         {}},
        {"garbage", Bytes(300, 0x5a), "it is not a GIF file", {}},
        {"empty file", Bytes{}, "the file is truncated", {}},
        {"no colour table at all", untabled, "the file has no colour table", {}},
        {"no frames", ReadBytes(dir / "empty.gif"), "the file holds no picture", {}},
        {"missing", std::nullopt, "No such file or directory", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "damaged.gif";
        std::filesystem::remove(path);
        if (c.bytes) {
            WriteBytes(path, *c.bytes);
        }
        const Read read = ReadAll(path);
        EXPECT_EQ(read.error, "Cannot read the image " + path.string() + ": " + c.reason);
        EXPECT_EQ(read.pictures, c.pictures);
    }
}

// Where image `k`'s LZW code size is in a file written by WriteGif: after
// its descriptor and its colour table; its data blocks follow.
std::size_t CodeSizeAt(const Bytes& gif, int k) {
    const auto table = [](std::uint8_t flags) {
        return (flags & 0x80) != 0 ? std::size_t{3} << ((flags & 7) + 1) : 0;
    };
    std::size_t at = 13 + table(gif[10]);
    const auto skipBlocks = [&gif, &at] {
        while (gif[at] != 0) {
            at += gif[at] + 1u;
        }
        ++at;
    };
    for (;;) {
        if (gif[at] == 0x21) {  // an extension: its label, then its blocks
            at += 2;
            skipBlocks();
            continue;
        }
        at += 10 + table(gif[at + 9]);
        if (k-- == 0) {
            return at;
        }
        ++at;
        skipBlocks();
    }
}

// An image whose data end before its last pixel keeps what they hold, the
// rest left as the screen was (the background, or the frame before); only
// one of which nothing could be decoded is refused. The second image below,
// twelve different pixels, is twelve codes of 5 bits after the clear code in
// one block of 9 bytes; its first 4 bytes hold the clear code and 5 pixels.
TEST(GifAnimationTest, ImagesWhoseDataEndEarlyKeepWhatTheyHold) {
    TempDir dir;
    WriteGif(dir / "two.gif", {4,
                               3,
                               true,
                               0,
                               {{0, 0, "1111|1111|1111", Control(DISPOSE_DO_NOT, 1)},
                                {0, 0, "2345|6789|abcd", Control(DISPOSE_DO_NOT, 2)}}});
    const Bytes two = ReadBytes(dir / "two.gif");
    const std::size_t second = CodeSizeAt(two, 1);
    ASSERT_EQ(two[second + 1], 9);
    ASSERT_EQ(two.size(), second + 2 + 9 + 2);  // then the closing block and the trailer
    // The second image's data in blocks of 4 and 5 bytes.
    Bytes split = two;
    split[second + 1] = 4;
    split.insert(split.begin() + static_cast<std::ptrdiff_t>(second + 2 + 4), 5);
    // Its data in one block of `n` bytes, closed there.
    const auto closedAfter = [&](std::uint8_t n) {
        Bytes bytes = two;
        bytes[second + 1] = n;
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(second + 2 + n),
                    bytes.begin() + static_cast<std::ptrdiff_t>(second + 2 + 9));
        return bytes;
    };
    // Two rows of data in an image declared three rows high: the end code
    // comes a row too soon.
    WriteGif(dir / "short.gif", {4,
                                 3,
                                 true,
                                 0,
                                 {{0, 0, "1111|1111|1111", Control(DISPOSE_DO_NOT, 1)},
                                  {0, 0, "2345|6789", Control(DISPOSE_DO_NOT, 2)}}});
    Bytes endCodeTooSoon = ReadBytes(dir / "short.gif");
    endCodeTooSoon[CodeSizeAt(endCodeTooSoon, 1) - 3] = 3;  // the height's low byte

    const std::string truncated = "the file is truncated";
    const struct {
        const char* name;
        Bytes bytes;
        std::vector<std::string> pictures;
        std::string reason;  // empty: read to the end
    } cases[] = {
        {"the data closed after 4 bytes", closedAfter(4), {"1111|1111|1111", "2345|6111|1111"}, ""},
        {"the end code a row too soon", endCodeTooSoon, {"1111|1111|1111", "2345|6789|1111"}, ""},
        {"the file cut after the first block",
         Bytes(split.begin(), split.begin() + static_cast<std::ptrdiff_t>(second + 2 + 4)),
         {"1111|1111|1111", "2345|6111|1111"},
         truncated},
        {"the file cut after the data, before their closing block",
         Bytes(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(second + 2 + 9)),
         {"1111|1111|1111", "2345|6789|abcd"},
         truncated},
        // Part of the clear code, then the closing block: read past it.
        {"no pixel in the data", closedAfter(1), {"1111|1111|1111"}, "the file is damaged"},
        {"the file cut in the data's only block",
         Bytes(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(second + 2 + 4)),
         {"1111|1111|1111"},
         truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "damaged.gif";
        WriteBytes(path, c.bytes);
        const Read read = ReadAll(path);
        EXPECT_EQ(read.pictures, c.pictures);
        EXPECT_EQ(read.error, c.reason.empty()
                                  ? ""
                                  : "Cannot read the image " + path.string() + ": " + c.reason);
    }

    // The picture reader takes the first frame: what its data hold on the
    // background (global entry 0), interlaced rows where they belong.
    WriteGif(
        dir / "one.gif",
        {4, 8, true, 0, {{0, 0, "1111|2222|3333|4444|5555|6666|7777|8888", std::nullopt, true}}});
    Bytes one = ReadBytes(dir / "one.gif");
    const std::size_t first = CodeSizeAt(one, 0);
    // Rows are stored 0, 4, 2, 6, 1, 3, 5, 7. The first 4 bytes of data
    // hold six codes of 5 bits: clear, then 1, 11, 1 for row 0 and 5, 55 for
    // three pixels of row 4.
    one[first + 1] = 4;
    one.erase(one.begin() + static_cast<std::ptrdiff_t>(first + 2 + 4), one.end() - 2);
    WriteBytes(dir / "one.gif", one);
    EXPECT_EQ(Picture(ReadImageFile(dir / "one.gif")), "1111|0000|0000|0000|5550|0000|0000|0000");
}

// The threads this process runs, as /proc tells: the animation reader decodes
// ahead on a thread of its own, which ends at the first damage it meets.
int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Threads:")) {
            return std::stoi(line.substr(8));
        }
    }
    return 0;
}

TEST(GifAnimationTest, FramesDecodedAheadOfTheDamageAreHandedOnBeforeIt) {
    TempDir dir;
    // Ten frames cut in the eighth: the first seven end where a file of them
    // has its trailer.
    TestGif seven = TenFrames();
    seven.images.resize(7);
    WriteGif(dir / "seven.gif", seven);
    WriteGif(dir / "ten.gif", TenFrames());
    Bytes cut = ReadBytes(dir / "ten.gif");
    cut.resize(ReadBytes(dir / "seven.gif").size() + 12);
    WriteBytes(dir / "cut.gif", cut);
    // Held at the sixth frame, the caller lets the decoding run ahead through
    // the seventh to the damage, where the decoding thread ends; the seventh
    // still comes.
    std::vector<std::string> pictures;
    int threadsWhileDecoding = 0;
    bool decodingEnded = false;
    try {
        ReadGifAnimation(dir / "cut.gif", [&](const GifAnimationFrame& frame) {
            pictures.push_back(Picture(frame.image));
            if (pictures.size() == 1) {
                threadsWhileDecoding = ThreadsOfThisProcess();
            }
            if (pictures.size() == 6) {
                decodingEnded =
                    test::WaitUntil([&] { return ThreadsOfThisProcess() < threadsWhileDecoding; });
            }
        });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read the image " + (dir / "cut.gif").string() +
                                             ": the file is truncated");
    }
    EXPECT_TRUE(decodingEnded) << "the decoding never ran ahead to the damage";
    EXPECT_EQ(pictures, (std::vector<std::string>{"000|000", "100|000", "110|000", "111|000",
                                                  "111|100", "111|110", "111|111"}));
}

TEST(GifAnimationTest, PictureReaderTakesTheFirstFrameAndStopsThere) {
    TempDir dir;
    WriteGif(dir / "a.gif", {3,
                             1,
                             true,
                             2,
                             {{1, 0, "14", Control(DISPOSE_BACKGROUND, 9, 4)},
                              {0, 0, "567", Control(DISPOSE_DO_NOT, 9)}}});
    const Bytes whole = ReadBytes(dir / "a.gif");
    // Damage after the first frame does not concern it.
    WriteBytes(dir / "cut.gif", Bytes(whole.begin(), whole.end() - 4));
    EXPECT_EQ(Picture(ReadImageFile(dir / "a.gif")), "212");
    EXPECT_EQ(Picture(ReadImageFile(dir / "cut.gif")), "212");
}

TEST(GifAnimationTest, WhatTheCallerThrowsPassesThroughUnchangedAndStopsTheReading) {
    TempDir dir;
    WriteGif(dir / "ten.gif", TenFrames());
    // At the first frame the decoding is ahead of the caller; at the last it
    // has finished.
    for (const int throwAt : {1, 2, 5, 10}) {
        SCOPED_TRACE(throwAt);
        for (const bool ours : {true, false}) {
            int calls = 0;
            try {
                ReadGifAnimation(dir / "ten.gif", [&](const GifAnimationFrame&) {
                    if (++calls == throwAt) {
                        if (ours) {
                            throw Error("No space left on device");
                        }
                        throw std::logic_error("not ours");
                    }
                });
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_TRUE(ours);
                EXPECT_STREQ(e.what(), "No space left on device");
            } catch (const std::logic_error& e) {
                EXPECT_FALSE(ours);
                EXPECT_STREQ(e.what(), "not ours");
            }
            EXPECT_EQ(calls, throwAt);
        }
    }
}

}  // namespace
}  // namespace rw
