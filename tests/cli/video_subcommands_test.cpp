/*
 * Exercises the info and grab subcommands against a 2-second, 25 frames-per-second, 96 x 64 MPEG-4
 * clip that ffmpeg makes once, in a folder named after the process id. Single grabs (--at) are
 * checked against media::VideoDecoder seeking to the same time. Range grabs (--from, --to,
 * --every) are checked by the names and number of files they write. Refused requests are checked
 * by their exit code, a single line on standard error and an empty output folder. A further clip
 * with frames two seconds apart checks which frame is on show between them. Every test sharing the
 * clip is skipped when it could not be made.
 */
#include "cli/video_subcommands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/codecs/frame_file.h"
#include "core/codecs/image_readers.h"
#include "media/decode/video_decoder.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// A 2-second, 25 frames-per-second clip made once for all tests here.
class VideoSubcommandsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps runs at the same time from sharing a folder.
        folder_ = fs::temp_directory_path() / ("rw_cli_video_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const fs::path clip = folder_ / "clip.avi";
        // -g 25 keeps key frames at most 25 frames apart. 2 s at 25 frames/s gives 50 frames, the
        // last one starting at 1.96 s.
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=96x64:rate=25 -t 2 "
            "-c:v mpeg4 -g 25 -y '" +
            clip.string() + "'";
        // A failed command does not fail the suite; SetUp skips each test instead.
        clipMade_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        fs::remove_all(folder_, ignored);
    }
    void SetUp() override {
        if (!clipMade_) {
            GTEST_SKIP() << "the ffmpeg command cannot make the test clip";
        }
    }

    static std::string clip() { return (folder_ / "clip.avi").string(); }

    static inline fs::path folder_;
    static inline bool clipMade_ = false;
};

TEST_F(VideoSubcommandsTest, InfoTellsWhatTheFileHolds) {
    const CliOutcome info = RunCli({"info", clip()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // The duration appears both as a clock text and in 100-ns units: 2 s is 20,000,000.
    for (const char* line :
         {"Container:   avi\n", "Codec:       mpeg4\n", "Size:        96 x 64\n",
          "Duration:    0:00:02 (20000000 x 100 ns)\n", "Frame rate:  25 frames/s\n"}) {
        EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;
    }
}

TEST_F(VideoSubcommandsTest, GrabWritesTheFrameTheDecoderShowsThere) {
    const std::string bmp = (folder_ / "one.bmp").string();
    // 0:00:01.02 falls inside the frame that starts at 1.00 s and lasts 0.04 s. The printed time
    // is that frame's start, as hours.minutes.seconds,hundredths.
    const CliOutcome grab = RunCli({"grab", clip(), "--at", "0:00:01.02", "-o", bmp});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    EXPECT_EQ(grab.out, bmp + ": frame at 0.00.01,00, 96 x 64\n");

    media::VideoDecoder video(clip());
    // Seeking to 10,200,000 units, the same 1.02 s, must show the very picture written to the BMP.
    video.seek(10'200'000);
    EXPECT_EQ(ReadFrameFile(bmp).image, video.currentImage());
}

TEST_F(VideoSubcommandsTest, GrabAtOrPastTheEndTakesTheLastFrameAndSaysSo) {
    const std::string bmp = (folder_ / "end.bmp").string();
    const std::string note = "reelwright: {} is past the end of " + clip() +
                             " (0:00:02.00); took its last frame, at 0:00:01.96\n";
    // The last frame starts at 1.96 s and is on show until 2.00 s. A time inside that span grabs
    // it silently, and any later time grabs it too but adds the note. 99999:00:00 is still below
    // the 100000-hour limit, so it reaches the grab and is not refused.
    const struct {
        const char* at;
        bool noted;
    } cases[] = {
        {"0:00:01.99", false},  // inside the last frame's span
        {"0:00:02", true},      // where that span ends
        {"0:00:12", true},
        {"99999:00:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const CliOutcome grab = RunCli({"grab", clip(), "--at", c.at, "-o", bmp});
        ASSERT_EQ(grab.exitCode, 0) << grab.err;
        EXPECT_EQ(grab.out, bmp + ": frame at 0.00.01,96, 96 x 64\n");
        std::string expected = note;
        // The note names the requested time as typed, in place of {}.
        expected.replace(expected.find("{}"), 2, c.at);
        EXPECT_EQ(grab.err, c.noted ? expected : "");
    }
}

TEST_F(VideoSubcommandsTest, GrabWritesTheFormatTheExtensionNames) {
    // The extension is matched without regard to case, so .PNG still gives a PNG file.
    const std::string png = (folder_ / "one.PNG").string();
    const CliOutcome grab =
        RunCli({"grab", clip(), "--at", "0:00:01", "-o", png, "--colors", "256", "--interlace"});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    std::ifstream in(png, std::ios::binary);
    char header[29] = {};
    in.read(header, sizeof header);
    // After the 8-byte PNG signature come the IHDR chunk's length and type. That puts the width at
    // byte 16, the bit depth at 24, the colour type at 25 and the interlace method at 28.
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    EXPECT_EQ(header[25], 3);  // palette, as --colors 256 asks
    EXPECT_EQ(header[28], 1);  // interlaced
}

TEST_F(VideoSubcommandsTest, BadRequestsAreRefusedWithOneLine) {
    const std::string bmp = (folder_ / "x.bmp").string();
    const std::string missing = (folder_ / "missing.avi").string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errHas;
    } cases[] = {
        {{"info"}, 2, "missing FILE"},
        {{"grab", clip(), "-o", bmp}, 2, "missing --at TIME"},
        {{"grab", clip(), "--at", "1:75", "-o", bmp}, 2, "'1:75' is not a time"},
        {{"grab", clip(), "--at", "0:00:01", "-o", (folder_ / "x.webp").string()},
         2,
         "the output must end in .bmp, .jpg"},
        {{"grab", clip(), "--at"}, 2, "missing value after --at"},
        {{"grab", clip(), "--at", "999999999:59:59", "-o", bmp},
         2,
         "'999999999:59:59' is out of range: times stay below 100000:00:00"},
        {{"grab", clip(), "--at", "-0:00:01", "-o", bmp}, 2, "take no sign"},
        {{"grab", clip(), "--at", "0:00:01", "-o", bmp, "--quality", "9"},
         2,
         "--quality does not apply to BMP files"},
        {{"info", missing}, 1, "Cannot open the video " + missing},
        {{"grab", missing, "--at", "0:00:01", "-o", bmp}, 1, "Cannot open the video " + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliOutcome outcome = RunCli(c.args);
        // Usage mistakes end with 2, and a video that cannot be opened ends with 1. Each refusal
        // is exactly one line on standard error.
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
    // No case may leave x.bmp behind.
    EXPECT_FALSE(fs::exists(bmp));
}

// Names of the files directly in `folder`.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    // With the error_code overloads, a missing or unreadable folder gives an empty set and does
    // not throw.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

TEST_F(VideoSubcommandsTest, GrabRangeNamesEachFileAfterItsFrame) {
    const fs::path dir = folder_ / "range";
    fs::create_directories(dir);
    // FROM counts in whole tenths: 0.57 s is 0.5 s. OUT may reach the end, 2 s.
    const CliOutcome grab = RunCli({"grab", clip(), "--from", "0:00:00.57", "--to", "0:00:02",
                                    "--every", "0.5", "-o", (dir / "shot.png").string()});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    EXPECT_EQ(grab.out, "4 frames written to " + dir.string() + "\n");
    EXPECT_EQ(grab.err, "");
    // Named after the samples, as the Video window names them; the picture is the
    // frame on show there (the one starting at 1.48 s for 1.5 s).
    EXPECT_EQ(FileNames(dir),
              (std::set<std::string>{"shot[0.00.00,50].png", "shot[0.00.01,00].png",
                                     "shot[0.00.01,50].png", "shot[0.00.02,00].png"}));
    media::VideoDecoder video(clip());
    // 15,000,000 units is the 1.5 s sample that the file is named after.
    video.seek(15'000'000);
    EXPECT_EQ(ReadImageFile(dir / "shot[0.00.01,50].png"), video.currentImage());
}

TEST_F(VideoSubcommandsTest, GrabRangeEveryTenthOfASecondWritesEverySample) {
    const fs::path dir = folder_ / "dense";
    fs::create_directories(dir);
    // The range includes both ends, so 0.0, 0.1, up to 1.0 makes 11 samples; the tenth is named
    // 0.00.00,90.
    const CliOutcome grab = RunCli({"grab", clip(), "--from", "0:00:00", "--to", "0:00:01",
                                    "--every", "0.1", "-o", (dir / "e.bmp").string()});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    EXPECT_EQ(grab.out, "11 frames written to " + dir.string() + "\n");
    EXPECT_EQ(FileNames(dir).size(), 11u);
    EXPECT_TRUE(FileNames(dir).contains("e[0.00.00,90].bmp"));
}

TEST_F(VideoSubcommandsTest, GrabRangeWritesWithTheOutputOptions) {
    const fs::path dir = folder_ / "options";
    fs::create_directories(dir);
    const CliOutcome grab =
        RunCli({"grab", clip(), "--from", "0:00:01", "--to", "0:00:01", "--every", "60", "-o",
                (dir / "p.bmp").string(), "--colors", "256", "--dpi", "300"});
    ASSERT_EQ(grab.exitCode, 0) << grab.err;
    std::ifstream in(dir / "p[0.00.01,00].bmp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes is the 14-byte file header plus the 40-byte info header. Bits per pixel sit at byte
    // 28, and bytes 38 and 39 are the low half of the horizontal pixels-per-metre field. 300 dpi
    // is 300 / 0.0254 = 11811.02 pixels per metre, stored as 11811.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[28], 8);                                                   // bits per pixel
    EXPECT_EQ(static_cast<unsigned char>(bytes[38]) | bytes[39] << 8, 11811);  // 300 dpi
}

TEST_F(VideoSubcommandsTest, GrabRangeRefusesTimesOutsideTheFile) {
    const fs::path dir = folder_ / "refused";
    fs::create_directories(dir);
    const std::string out = (dir / "r.jpg").string();
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"0:00:00", "0:00:02.10"},  // past the end of the 2-second clip
        {"0:00:03", "0:00:03"},
        {"0:00:01.5", "0:00:01.4"},  // OUT before IN
    };
    // Each range lies partly or wholly outside the 2-second clip, or runs backwards. All three get
    // the same fixed message and exit 2, and nothing is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const CliOutcome grab =
            RunCli({"grab", clip(), "--from", c.from, "--to", c.to, "--every", "0.5", "-o", out});
        EXPECT_EQ(grab.exitCode, 2);
        EXPECT_EQ(grab.err, "reelwright: Define time correctly. (see reelwright grab --help)\n");
    }
    EXPECT_TRUE(FileNames(dir).empty());
}

TEST_F(VideoSubcommandsTest, GrabRangeOptionsAreCheckedBeforeAnythingIsWritten) {
    const fs::path dir = folder_ / "bad_options";
    fs::create_directories(dir);
    const std::string out = (dir / "b.bmp").string();
    const std::string missingFolder = (folder_ / "no_such_folder" / "b.bmp").string();
    // Puts grab and the clip in front of each case's own options.
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"grab", clip()});
        return args;
    };
    // --every takes 0.1 to 60 s in tenths, so 0.05, 60.1, 0.15, 0 and 1s are each refused. The
    // frame count includes both ends: 0 to 27:46:40 is 100,000 s, or 1,000,000 steps of 0.1 s,
    // giving 1,000,001 frames, one over the limit.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errHas;
    } cases[] = {
        {with({"--at", "0:00:01", "--every", "1", "-o", out}), 2,
         "--at cannot be combined with --from, --to and --every"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "-o", out}), 2,
         "--from, --to and --every go together"},
        {with({"--every", "1", "-o", out}), 2, "--from, --to and --every go together"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "0.05", "-o", out}), 2,
         "--every takes seconds from 0.1 to 60 with one decimal, not '0.05'"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "60.1", "-o", out}), 2,
         "not '60.1'"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "0.15", "-o", out}), 2,
         "not '0.15'"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "0", "-o", out}), 2, "not '0'"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "1s", "-o", out}), 2, "not '1s'"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every"}), 2,
         "missing value after --every"},
        {with({"--from", "0:1:75", "--to", "0:00:01", "--every", "1", "-o", out}), 2,
         "'0:1:75' is not a time"},
        // Once read as a start far before 0, a range growing by gigabytes.
        {with({"--from", "512401224:16:10", "--to", "0:00:01", "--every", "0.1", "-o", out}), 2,
         "'512401224:16:10' is out of range"},
        {with({"--from", "0:00:00", "--to", "0:-0:05", "--every", "0.1", "-o", out}), 2,
         "take no sign"},
        // More samples than any range takes, refused before the file is even read.
        {with({"--from", "0:00:00", "--to", "27:46:40", "--every", "0.1", "-o", out}), 2,
         "--from 0:00:00 --to 27:46:40 --every 0.1 gives 1000001 frames; a range takes at most "
         "1000000"},
        {with(
             {"--from", "0:00:00", "--to", "0:00:01", "--every", "1", "-o", out, "--quality", "9"}),
         2, "--quality does not apply to BMP files"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "1"}), 2, "missing -o"},
        {with({"--from", "0:00:00", "--to", "0:00:01", "--every", "1", "-o", missingFolder}), 1,
         "Cannot write the file " + (folder_ / "no_such_folder").string()},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + ' ';
        }
        SCOPED_TRACE(line);
        // Every case must fail before writing anything: one line on standard error, nothing on
        // standard output, and the bad_options folder left empty. Only the missing output folder
        // ends with 1.
        const CliOutcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.err.find(c.errHas), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_TRUE(FileNames(dir).empty());
}

// An AVI that states 25 frames per second but holds a frame every 2 s, the
// slots between them dropped-frame chunks, as capture programs write them.
TEST_F(VideoSubcommandsTest, GrabAtTakesTheFrameOnShowWhenFramesLieFarApart) {
    const std::string sparse = (folder_ / "sparse.avi").string();
    // Frames at 0.5 frames/s for 14 s start every 2 s, from 0 to 12 s. They are written into a 25
    // frames/s AVI with their own timestamps kept.
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=96x64:rate=0.5 -t 14 "
        "-r 25 -fps_mode passthrough -c:v mpeg4 -y '" +
        sparse + "'";
    // Unlike the shared clip, failing to make this file fails the test; it is not skipped.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bmp = (folder_ / "sparse.bmp").string();
    const struct {
        const char* at;
        const char* frame;
    } cases[] = {
        {"0:00:01", "0.00.00,00"},    {"0:00:01.99", "0.00.00,00"}, {"0:00:02", "0.00.02,00"},
        {"0:00:10.50", "0.00.10,00"}, {"0:00:11.99", "0.00.10,00"},
    };
    // Each time grabs the latest frame starting at or before it. 1.99 s still shows the frame from
    // 0 s, 2 s shows the next one, and both 10.5 s and 11.99 s show the frame from 10 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const CliOutcome grab = RunCli({"grab", sparse, "--at", c.at, "-o", bmp});
        ASSERT_EQ(grab.exitCode, 0) << grab.err;
        EXPECT_EQ(grab.out, bmp + ": frame at " + c.frame + ", 96 x 64\n");
    }
}

}  // namespace
}  // namespace rw::cli
