#include "core/codecs/gif_animation.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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
        {"logical screen of 400 megapixels drawn by six",
         wide,
         "a picture of 20000 x 20000 pixels is declared, more than " + std::to_string(wide.size()) +
             " bytes of data can hold",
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
    // the seventh to the damage; the seventh still comes.
    std::vector<std::string> pictures;
    try {
        ReadGifAnimation(dir / "cut.gif", [&pictures](const GifAnimationFrame& frame) {
            pictures.push_back(Picture(frame.image));
            if (pictures.size() == 6) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read the image " + (dir / "cut.gif").string() +
                                             ": the file is truncated");
    }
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
