/*
 * Tests WriteImagesAvi, WriteProjectAvi and SortSeriesNames by writing small pictures into a
 * temporary folder, making a movie of them and reading it back through the ffprobe and ffmpeg
 * helpers ProbeAvi, DecodeAvi and DecodingErrors. The fixture writes a GIF smaller than the frame,
 * a JPEG larger than it and a tiny bitmap, with a 29 x 21 frame at 7 frames a second. Each test
 * checks the frame count, the indices passed to the per-picture callback, colours in the decoded
 * frames, and exactly which entries the folder holds afterwards. Several tests check that a
 * refusal or failure leaves an existing movie and any .bak untouched, and fixture tests skip when
 * the ffmpeg tools are missing.
 */
#include "media/avi/images_avi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../core/temp_dir.h"
#include "avi_probe.h"
#include "core/base/error.h"
#include "core/base/write_bytes.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/picture_encoders.h"
#include "core/gif/gif_output.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;

// A picture of one colour with a square of another at (4, 4) to (7, 7), one
// block of MS Video 1.
Image Picture(int width, int height, Rgb colour, Rgb square) {
    Image image(width, height);
    image.fill(colour.blue, colour.green, colour.red);
    for (int y = 4; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) {
            // Pixels are 3 bytes in blue, green, red order, so x = 5 starts at byte 15 of the row;
            // width and height must be at least 8 for the square to fit.
            std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 3;
            p[0] = square.blue;
            p[1] = square.green;
            p[2] = square.red;
        }
    }
    return image;
}

// Reads the same blue, green, red layout back and returns it as red, green, blue, the reverse of
// the byte order.
Rgb ColourAt(const Image& image, int x, int y) {
    const std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 3;
    return {p[2], p[1], p[0]};
}

// Reads the whole file as bytes, so a comparison catches any change to the old movie or a picture.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ImagesAviTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg and ffprobe read the movies back";
        }
        // A 256-colour GIF smaller than the frame, a JPEG larger than it, a
        // 24-bit bitmap far smaller.
        WriteBytesToFile(
            gif_, EncodeGif(Picture(24, 16, {220, 30, 30}, {20, 20, 230}), {1, 8}, GifParams{}));
        JpegParams jpeg;
        jpeg.quality = 95;
        WriteBytesToFile(jpeg_,
                         EncodeJpeg(Picture(40, 40, {240, 200, 40}, {10, 10, 10}), 72, jpeg));
        WriteBytesToFile(bmp_, EncodeBmp(Picture(8, 8, {30, 200, 30}, {250, 250, 250}), 72, {3, 8},
                                         BmpParams{}));
        // 29 x 21 is deliberately not a multiple of 4 in either direction, so the movie is padded
        // to 32 x 24 and the padding can be checked.
        settings_.width = 29;
        settings_.height = 21;
        settings_.background = {0, 0, 200};
        settings_.framesPerSecond = 7;
    }

    // The entries the folder holds before any movie exists; tests insert what else they expect and
    // compare with EntryNames.
    std::set<std::string> pictureNames() const { return {"b.gif", "a.jpg", "c.bmp"}; }

    // Declared before the paths because members are initialised in declaration order and every
    // path is built from dir_.
    test::TempDir dir_;
    const fs::path gif_ = dir_ / "b.gif";
    const fs::path jpeg_ = dir_ / "a.jpg";
    const fs::path bmp_ = dir_ / "c.bmp";
    const fs::path movie_ = dir_ / "movie.avi";
    ImagesAviSettings settings_;
};

TEST_F(ImagesAviTest, EachPictureIsAFrameOfTheFrameSizeOnTheBackground) {
    std::vector<int> before;
    const int frames = WriteImagesAvi({gif_, jpeg_, bmp_}, movie_, settings_,
                                      [&](int index) { before.push_back(index); });
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(before, (std::vector<int>{0, 1, 2}));

    const test::AviStream stream = test::ProbeAvi(movie_);
    EXPECT_EQ(stream.codec, "msvideo1");
    EXPECT_EQ(stream.rate, "7/1");
    EXPECT_EQ(stream.frames, 3);
    EXPECT_EQ(stream.keyFrames, 3);
    EXPECT_EQ(stream.width, 32);  // 29 x 21 padded to multiples of 4
    EXPECT_EQ(stream.height, 24);
    EXPECT_EQ(test::DecodingErrors(movie_), "");

    // Colours are looked at in 4 x 4 blocks of one colour, which MS Video 1
    // keeps but for the 5 bits a channel, and in the corner of the padding,
    // where one pixel of the picture may be averaged in.
    const std::vector<Image> decoded = test::DecodeAvi(movie_, 32, 24);
    ASSERT_EQ(decoded.size(), 3u);
    const Rgb background = settings_.background;
    // Pictures sit at the top-left unscaled: the 24 x 16 GIF leaves background from x 24 and y 16,
    // the 8 x 8 bitmap from x 8 and y 8, and the 40 x 40 JPEG is cropped, so its points match the
    // picture at the same coordinates.
    const struct {
        fs::path file;
        std::vector<std::pair<int, int>> fromPicture;
        std::vector<std::pair<int, int>> background;
    } cases[] = {
        {gif_, {{0, 0}, {5, 5}, {23, 15}}, {{24, 0}, {27, 19}, {0, 16}}},
        {jpeg_, {{12, 12}, {20, 16}}, {}},
        {bmp_, {{1, 1}, {5, 5}}, {{8, 0}, {0, 8}, {20, 12}}},
    };
    // decoded[k] pairs with cases[k] because frames keep the order of the input list.
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].file.filename().string());
        const Image picture = ReadImageFile(cases[k].file);
        for (const auto& [x, y] : cases[k].fromPicture) {
            EXPECT_TRUE(test::ShowsColour(decoded[k], x, y, ColourAt(picture, x, y)));
        }
        for (const auto& [x, y] : cases[k].background) {
            EXPECT_TRUE(test::ShowsColour(decoded[k], x, y, background));
        }
        // (31, 23) is the far corner of the padding, checked with a tolerance of 20 for the
        // averaged-in pixel.
        EXPECT_TRUE(test::ShowsColour(decoded[k], 31, 23, background, 20));
    }
}

TEST_F(ImagesAviTest, AFileThatHasGoneIsSkipped) {
    std::vector<int> before;
    const int frames = WriteImagesAvi({gif_, dir_ / "gone.png", bmp_}, movie_, settings_,
                                      [&](int index) { before.push_back(index); });
    EXPECT_EQ(frames, 2);
    // The callback is still called for index 1, the missing file, though it yields no frame, so 3
    // calls give 2 frames.
    EXPECT_EQ(before, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(test::ProbeAvi(movie_).frames, 2);
}

TEST_F(ImagesAviTest, AnUnreadablePictureEndsTheMovieWithTheReadersMessage) {
    const fs::path broken = dir_ / "d.png";
    test::WriteTextFile(broken, "not a picture");
    std::string expected;
    // The expected message comes from ReadImageFile itself, so the test follows the reader's
    // wording instead of fixing it here.
    try {
        ReadImageFile(broken);
    } catch (const Error& e) {
        expected = e.what();
    }
    ASSERT_FALSE(expected.empty());

    try {
        WriteImagesAvi({gif_, jpeg_, broken, bmp_}, movie_, settings_, nullptr);
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), expected);
    }
    std::set<std::string> names = pictureNames();
    names.insert("d.png");
    // No movie.avi and no other leftover: only the pictures and d.png remain.
    EXPECT_EQ(test::EntryNames(dir_.path()), names);
}

TEST_F(ImagesAviTest, RefusesBadSettingsBeforeTouchingAnything) {
    test::WriteTextFile(movie_, "old movie");
    // Copies the valid fixture settings and applies one change, so each case below is wrong in
    // exactly one field.
    const auto with = [&](auto change) {
        ImagesAviSettings settings = settings_;
        change(settings);
        return settings;
    };
    const struct {
        const char* what;
        std::vector<fs::path> files;
        ImagesAviSettings settings;
    } cases[] = {
        {"one file", {gif_}, settings_},
        {"no files", {}, settings_},
        {"rate 0", {gif_, bmp_}, with([](auto& s) { s.framesPerSecond = 0; })},
        {"rate 31", {gif_, bmp_}, with([](auto& s) { s.framesPerSecond = 31; })},
        {"width 0", {gif_, bmp_}, with([](auto& s) { s.width = 0; })},
        {"height 10001", {gif_, bmp_}, with([](auto& s) { s.height = 10001; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(WriteImagesAvi(c.files, movie_, c.settings, nullptr), Error);
        // Every refusal leaves the existing movie byte for byte and makes no .bak.
        EXPECT_EQ(ReadText(movie_), "old movie");
        EXPECT_FALSE(fs::exists(dir_ / "movie.bak"));
    }
    // The one-file case is repeated to pin the exact message.
    try {
        WriteImagesAvi({gif_}, movie_, settings_, nullptr);
        ADD_FAILURE() << "written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The images quantity must be more, than 1");
    }
}

TEST_F(ImagesAviTest, TheOldMovieBecomesTheBakUnlessOneIsThere) {
    for (const bool bakThere : {false, true}) {
        SCOPED_TRACE(bakThere ? "with movie.bak" : "without movie.bak");
        // Clears the .bak the previous iteration made, so the false case really starts without
        // one.
        fs::remove(dir_ / "movie.bak");
        test::WriteTextFile(movie_, "old movie");
        if (bakThere) {
            test::WriteTextFile(dir_ / "movie.bak", "older backup");
        }
        WriteImagesAvi({gif_, bmp_}, movie_, settings_, nullptr);
        // With no .bak the old movie becomes it; with one, the older backup stays and the old
        // movie is replaced, as the folder listing below shows.
        EXPECT_EQ(ReadText(dir_ / "movie.bak"), bakThere ? "older backup" : "old movie");
        EXPECT_EQ(test::ProbeAvi(movie_).frames, 2);
        std::set<std::string> names = pictureNames();
        names.insert({"movie.avi", "movie.bak"});
        EXPECT_EQ(test::EntryNames(dir_.path()), names);
    }
}

// The old movie moves to its .bak name only once the new one is whole: a
// movie that fails on the way leaves it where it was, and no .bak.
TEST_F(ImagesAviTest, AFailedMovieLeavesTheOldOneInPlace) {
    const fs::path broken = dir_ / "d.png";
    test::WriteTextFile(broken, "not a picture");
    test::WriteTextFile(movie_, "old movie");
    EXPECT_THROW(WriteImagesAvi({gif_, broken, bmp_}, movie_, settings_, nullptr), Error);
    EXPECT_EQ(ReadText(movie_), "old movie");
    std::set<std::string> names = pictureNames();
    // movie.avi is still the old movie, and nothing else was left in the folder.
    names.insert({"d.png", "movie.avi"});
    EXPECT_EQ(test::EntryNames(dir_.path()), names);
}

// A movie named as one of its pictures is refused before anything is
// touched: the picture is neither moved to .bak nor replaced.
TEST_F(ImagesAviTest, AnOutputThatIsOneOfThePicturesIsRefused) {
    // The second path spells b.gif through ".", so the refusal must recognise the same file, not
    // only the same text; the message quotes the path as given.
    for (const fs::path& output : {bmp_, dir_ / "." / "b.gif"}) {
        SCOPED_TRACE(output.string());
        const std::string before = ReadText(output);
        try {
            WriteImagesAvi({gif_, jpeg_, bmp_}, output, settings_, nullptr);
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), output.string() +
                                    " is one of the pictures; choose another name for the movie.");
        }
        EXPECT_TRUE(ReadText(output) == before) << "the picture was changed";
        // No movie and no .bak were made next to the pictures.
        EXPECT_EQ(test::EntryNames(dir_.path()), pictureNames());
    }
}

// The project's frames in output order at the top-left of its canvas, offsets
// left out, frames whose files are gone skipped, at 1000 / delay frames a second.
TEST_F(ImagesAviTest, AProjectGivesItsFramesInOutputOrderWithoutOffsets) {
    GifProject project(dir_ / "work");
    fs::create_directory(dir_ / "work");
    const Rgb red{220, 20, 20};
    const Rgb green{20, 220, 20};
    const Rgb background{250, 250, 0};
    project.appendFrame(Picture(8, 8, red, red), 72);
    project.appendFrame(Picture(8, 8, red, red), 72);
    project.appendFrame(Picture(30, 30, green, green), 72);
    // An 18 x 10 canvas pads to 20 x 12 in the movie, as checked below.
    project.setGlobalSize(18, 10);
    project.setOffset(0, 4, 4);
    project.setBackground(background);
    // A delay of 250 gives 1000 / 250 = 4 frames a second, the "4/1" rate.
    project.setFrameDelayText("250");
    project.setBackward(true);
    // Backward output order is frames 2, 1, 0; with frame 1's file gone the movie holds green
    // (frame 2) then red (frame 0).
    fs::remove(project.frameFile(1));

    std::vector<int> before;
    const int frames =
        WriteProjectAvi(project, movie_, [&](int index) { before.push_back(index); });
    EXPECT_EQ(frames, 2);
    // Three calls, one per project frame, including the one whose file is gone.
    EXPECT_EQ(before, (std::vector<int>{0, 1, 2}));
    const test::AviStream stream = test::ProbeAvi(movie_);
    EXPECT_EQ(stream.rate, "4/1");
    EXPECT_EQ(stream.frames, 2);
    EXPECT_EQ(stream.width, 20);
    EXPECT_EQ(stream.height, 12);
    EXPECT_EQ(test::DecodingErrors(movie_), "");
    const std::vector<Image> decoded = test::DecodeAvi(movie_, 20, 12);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_TRUE(test::ShowsColour(decoded[0], 1, 1, green));
    // The 30 x 30 green frame is cropped to the canvas, so (13, 5) inside 18 x 10 is still green.
    EXPECT_TRUE(test::ShowsColour(decoded[0], 13, 5, green));
    // Red at (1, 1) shows the offset set above does not move the picture; (9, 5) lies beyond its 8
    // pixels and shows the background.
    EXPECT_TRUE(test::ShowsColour(decoded[1], 1, 1, red));
    EXPECT_TRUE(test::ShowsColour(decoded[1], 9, 5, background));
    EXPECT_TRUE(test::ShowsColour(decoded[1], 19, 11, background, 20));
}

TEST_F(ImagesAviTest, AProjectDelayOutsideTheMovieRatesTouchesNothing) {
    GifProject project(dir_ / "work");
    fs::create_directory(dir_ / "work");
    project.appendFrame(Picture(8, 8, {1, 2, 3}, {1, 2, 3}), 72);
    project.setGlobalSize(8, 8);
    test::WriteTextFile(movie_, "old movie");
    // 39 and 1001 both lie outside what the movie allows; the message is whatever AviDelayProblem
    // reports for that delay, checked before anything is touched.
    for (const char* delay : {"39", "1001"}) {
        SCOPED_TRACE(delay);
        project.setFrameDelayText(delay);
        try {
            WriteProjectAvi(project, movie_, nullptr);
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), *AviDelayProblem(project.frameDelay()));
        }
        EXPECT_EQ(ReadText(movie_), "old movie");
        EXPECT_FALSE(fs::exists(dir_ / "movie.bak"));
    }
}

TEST(SortSeriesNamesTest, SortsByFileNameWithCaseIgnored) {
    std::vector<fs::path> files = {"/x/img2.png", "/y/IMG10.png", "/x/Img1.bmp", "/x/b.jpg",
                                   "/z/A.gif",    "/x/img1.PNG",  "/x/a.gif"};
    SortSeriesNames(files);
    // Only the file name counts and case is ignored; IMG10 comes before img2 because '1' sorts
    // before '2' character by character.
    EXPECT_EQ(files, (std::vector<fs::path>{"/z/A.gif", "/x/a.gif", "/x/b.jpg", "/x/Img1.bmp",
                                            "/x/img1.PNG", "/y/IMG10.png", "/x/img2.png"}));
}

}  // namespace
}  // namespace rw::media
