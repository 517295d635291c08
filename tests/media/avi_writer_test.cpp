/*
 * Checks that AviWriter stores frames as MS Video 1 key frames at the requested rate and pads odd
 * sizes up to multiples of 4. It also checks that the movie grows under a temporary name and
 * replaces the path only at close(). Bad arguments, a frame of another size, an empty movie and a
 * failed write all throw Error and leave the folder as it was. Each test writes to movie_ in the
 * fixture's fresh folder and reads the result back through the probe and decoder helpers.
 */
#include "media/avi/avi_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../core/temp_dir.h"
#include "avi_probe.h"
#include "core/base/atomic_file.h"
#include "core/base/error.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;

// Image::fill takes the channels in blue, green, red order, the same order Halves writes bytes in.
Image Filled(int width, int height, Rgb colour) {
    Image image(width, height);
    image.fill(colour.blue, colour.green, colour.red);
    return image;
}

// Left half one colour, right half another.
Image Halves(int width, int height, Rgb left, Rgb right) {
    // Paints the right colour everywhere, then overwrites columns 0 to width/2 - 1. For width 37
    // that is columns 0 to 17, so the odd middle column stays with the right half.
    Image image = Filled(width, height, right);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            // A pixel takes 3 bytes, so pixel x starts at byte 3x of its row.
            std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 3;
            p[0] = left.blue;
            p[1] = left.green;
            p[2] = left.red;
        }
    }
    return image;
}

// Reads the file as raw bytes, so a test can see whether the old contents at the path are still
// there.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using AviWriterTest = test::MovieFileTest;

// MS Video 1 keeps a 4 x 4 block of one colour exactly (but for the 5 bits a
// channel) and may average a block of several, so colours are looked at in
// blocks of one colour, and the padding where it fills all of a block but for
// the picture's corner pixel.
TEST_F(AviWriterTest, WritesMsVideo1KeyFramesAtTheRatePaddedToMultiplesOf4) {
    // Frame k gets colours[k] on its left half, so each decoded frame can be matched to the frame
    // that was appended.
    const Rgb colours[] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}};
    const Rgb right{200, 200, 200};
    // Each case gives the size asked for, the rate, the codec name in a different letter case, the
    // padding colour and the size the movie should be stored at. For example, 37 x 29 rounds up to
    // 40 x 32, and 1 x 1 rounds up to 4 x 4.
    const struct {
        int width;
        int height;
        int rate;
        const char* codec;
        Rgb padding;
        int codedWidth;
        int codedHeight;
    } cases[] = {
        {64, 48, 10, "msvc", {0, 0, 0}, 64, 48},
        {37, 29, 25, "MSVC", {0, 0, 255}, 40, 32},
        {1, 1, 1000, "MsVc", {255, 255, 0}, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        AviWriter writer;
        writer.create(movie_, c.rate, c.codec, c.padding);
        for (const Rgb& colour : colours) {
            writer.append(Halves(c.width, c.height, colour, right));
        }
        EXPECT_EQ(writer.framesWritten(), 3);
        writer.close();
        EXPECT_FALSE(writer.isOpen());

        const test::AviStream stream = test::ProbeAvi(movie_);
        EXPECT_EQ(stream.codec, "msvideo1");
        // The probe may report either tag for this codec, so both are accepted.
        EXPECT_TRUE(stream.tag == "MSVC" || stream.tag == "CRAM") << stream.tag;
        EXPECT_EQ(stream.rate, std::to_string(c.rate) + "/1");
        EXPECT_EQ(stream.frames, 3);
        // Every appended frame must come out as a key frame.
        EXPECT_EQ(stream.keyFrames, 3);
        EXPECT_EQ(stream.width, c.codedWidth);
        EXPECT_EQ(stream.height, c.codedHeight);
        // An empty string means the decoder reported no errors.
        EXPECT_EQ(test::DecodingErrors(movie_), "");

        // Decodes at the padded size so that the padding pixels can be read.
        const std::vector<Image> frames = test::DecodeAvi(movie_, c.codedWidth, c.codedHeight);
        ASSERT_EQ(frames.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            // Only pictures at least 16 wide are sampled at the quarter points. For 64 x 48 the
            // left colour is read at (16, 24) and the right at (48, 24), both inside areas of one
            // colour. A 1 x 1 picture has no halves to look at.
            if (c.width >= 16) {
                EXPECT_TRUE(test::ShowsColour(frames[k], c.width / 4, c.height / 2, colours[k]));
                EXPECT_TRUE(test::ShowsColour(frames[k], c.width * 3 / 4, c.height / 2, right));
            }
            // Padding is looked for only where the stored size exceeds the picture, at the stored
            // corner: (39, 31) for 37 x 29 and (3, 3) for 1 x 1.
            if (c.codedWidth > c.width) {
                EXPECT_TRUE(test::ShowsColour(frames[k], c.codedWidth - 1, c.codedHeight - 1,
                                              c.padding, 20));
            }
        }
    }
}

// The movie grows under a hidden name; the path holds the old file until close().
TEST_F(AviWriterTest, ThePathChangesOnlyAtClose) {
    // Puts known text at the path, so any write to it before close() would show.
    test::WriteTextFile(movie_, "old movie");
    AviWriter writer;
    writer.create(movie_, 5);
    writer.append(Filled(16, 16, {9, 9, 9}));
    writer.append(Filled(16, 16, {9, 9, 9}));
    EXPECT_EQ(ReadText(movie_), "old movie");
    // While writing, the folder holds exactly two entries: the old movie and one other. The first
    // name in sorted order is taken as the temporary one and checked with IsTemporaryFileName.
    const std::set<std::string> during = test::EntryNames(dir_.path());
    ASSERT_EQ(during.size(), 2u);
    const std::string temporary = *during.begin();
    EXPECT_TRUE(IsTemporaryFileName(temporary)) << temporary;

    // close() moves the finished movie over the old file, so only movie.avi remains, holding both
    // frames.
    writer.close();
    EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"movie.avi"}));
    EXPECT_EQ(test::ProbeAvi(movie_).frames, 2);
}

TEST_F(AviWriterTest, AbortAndDestructionLeaveThePathAsItWas) {
    test::WriteTextFile(movie_, "old movie");
    // The same steps run twice: once ending in abort(), and once by letting an open writer go out
    // of scope.
    for (const bool byAbort : {true, false}) {
        SCOPED_TRACE(byAbort ? "abort" : "destructor");
        {
            AviWriter writer;
            writer.create(movie_, 5);
            writer.append(Filled(16, 16, {9, 9, 9}));
            if (byAbort) {
                writer.abort();
                EXPECT_FALSE(writer.isOpen());
                // abort() also resets the frame count.
                EXPECT_EQ(writer.framesWritten(), 0);
            }
        }
        // Either way, the temporary file is gone and the old text is still at the path.
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"movie.avi"}));
        EXPECT_EQ(ReadText(movie_), "old movie");
    }
}

TEST_F(AviWriterTest, CreateRefusesWhatItCannotWrite) {
    const fs::path readOnly = dir_ / "read-only";
    fs::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        const char* what;
        fs::path path;
        int rate;
        const char* codec;
        std::string reason;  // the system's, after the file's name
    };
    // Rates 0 and 1001 lie outside the accepted range, which includes 1 and 1000, and codecs other
    // than MS Video 1 are refused. These failures carry no system reason. Failures on the path
    // itself append the system's message after the name.
    std::vector<Case> cases = {
        {"rate 0", movie_, 0, "msvc", ""},
        {"rate 1001", movie_, 1001, "msvc", ""},
        {"another codec", movie_, 10, "xvid", ""},
        {"missing folder", dir_ / "missing" / "movie.avi", 10, "msvc",
         ": No such file or directory"},
    };
    if (!test::RunningAsRoot()) {  // root writes into read-only folders
        cases.push_back(
            {"read-only folder", readOnly / "movie.avi", 10, "msvc", ": Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AviWriter writer;
        try {
            writer.create(c.path, c.rate, c.codec);
            ADD_FAILURE() << "created";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "unable to create AVI file " + c.path.string() + c.reason);
        }
        EXPECT_FALSE(writer.isOpen());
        // After each refusal no temporary file remains, in the test folder or in the read-only
        // one.
        EXPECT_EQ(test::EntryNames(dir_.path()), (std::set<std::string>{"read-only"}));
        EXPECT_TRUE(test::EntryNames(readOnly).empty());
    }
}

TEST_F(AviWriterTest, AFrameOfAnotherSizeIsRefusedAndTheMovieGoesOn) {
    AviWriter writer;
    writer.create(movie_, 10);
    writer.append(Filled(20, 12, {1, 2, 3}));
    try {
        writer.append(Filled(12, 20, {1, 2, 3}));
        ADD_FAILURE() << "appended";
    } catch (const Error& e) {
        // The message gives the movie's size first and then the refused frame's, each as width x
        // height.
        EXPECT_NE(std::string(e.what()).find("20 x 12, not 12 x 20"), std::string::npos)
            << e.what();
    }
    // The refusal leaves the writer open, and it still accepts frames of the first size, so the
    // movie ends with 2 frames.
    writer.append(Filled(20, 12, {1, 2, 3}));
    writer.close();
    EXPECT_EQ(test::ProbeAvi(movie_).frames, 2);
}

TEST_F(AviWriterTest, AMovieWithoutFramesIsNotWritten) {
    AviWriter writer;
    writer.create(movie_, 10);
    // close() with no frames throws, but it still closes the writer and removes the temporary
    // file, leaving the folder empty.
    EXPECT_THROW(writer.close(), Error);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(test::EntryNames(dir_.path()).empty());
}

// The process may not make files larger than a limit, so writing fails part
// way as on a full disk: the error names the movie and nothing stays behind.
TEST_F(AviWriterTest, AWriteErrorNamesTheMovieAndLeavesNothing) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &original), 0);
    // Passing the file size limit raises SIGXFSZ, which would end the process. With the signal
    // ignored, the write fails with an error instead.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = original;
    // Only the soft limit is lowered, to 256 KB. Twenty frames of some 100 KB each go far past it,
    // so a write fails part way.
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string message;
    AviWriter writer;
    try {
        writer.create(movie_, 10);
        // Noise keeps MS Video 1 from shrinking the frames: some 100 KB each.
        Image noise(320, 240);
        std::uint32_t seed = 1;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width() * 3; ++x) {
                // A linear congruential step; the top 8 bits of the seed become each byte, giving
                // a fixed noise picture on every run.
                seed = seed * 1664525u + 1013904223u;
                noise.row(y)[x] = static_cast<std::uint8_t>(seed >> 24);
            }
        }
        for (int k = 0; k < 20; ++k) {
            writer.append(noise);
        }
        writer.close();
    } catch (const Error& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &original);
    ::signal(SIGXFSZ, previousHandler);

    // The write error names the movie's path, not the hidden file it was writing to.
    EXPECT_EQ(message, "Cannot write the file " + movie_.string() + ": File too large");
    EXPECT_FALSE(writer.isOpen());
    // The failure closes the writer and leaves no partial file behind.
    EXPECT_TRUE(test::EntryNames(dir_.path()).empty());
}

}  // namespace
}  // namespace rw::media
