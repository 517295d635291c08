/*
 * Tests the motion subcommand end to end through RunCli. A generated clip plays as the test
 * capture device, named through an environment variable, and SetTestSourceHooks installs a fake
 * clock and, optionally, a frame count after which the source reports that it was disconnected.
 * Each test then checks the printed lines, the error text, the exit code and the AVI file read
 * back with ffmpeg's tools. The fixture skips when those tools are absent and clears the hooks
 * after every test. Usage errors need no device, and a shell script checks Ctrl+C on the built
 * binary.
 */
#include "cli/motion_subcommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../core/run_command.h"
#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "../media/avi_probe.h"
#include "../media/fake_capture_clock.h"
#include "../media/motion_clip.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;

// The number `reelwright devices` gives the test source: after the real devices.
std::string TestSourceNumber() {
    // The test source is listed after every real device, so two real devices plus it give three
    // entries and the number "2".
    return std::to_string(media::ListCaptureDevices().size() - 1);
}

// getline drops each '\n' and makes no empty entry after a final newline, so "a\nb\n" gives two
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The summary's counts: "OUT: W frames written in B blocks, D dropped; ...".
struct Summary {
    // The -1 starting values make a summary that failed to parse show as -1 rather than as a
    // plausible 0.
    int written = -1;
    int blocks = -1;
    int dropped = -1;
    std::string rest;
};
Summary ParseSummary(const std::string& line, const std::string& out) {
    Summary summary;
    // Skips the output path and its ": ". The words read into `word` are "frames", "written",
    // "in", then "blocks," and "dropped;". So "/t/m.avi: 5 frames written in 2 blocks, 1 dropped;
    // threshold 1.0000" gives 5, 2, 1 and "threshold 1.0000".
    std::istringstream in(line.substr(out.size() + 2));
    std::string word;
    in >> summary.written >> word >> word >> word >> summary.blocks >> word >> summary.dropped >>
        word;
    // std::ws removes the space after "dropped;" so that rest starts at the first word.
    std::getline(in >> std::ws, summary.rest);
    return summary;
}

class MotionSubcommandTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg makes the scene and ffprobe reads the movie back";
        }
    }
    // Tests share one process, so the fake clock and stop count must be cleared or the next test's
    // source would inherit them.
    void TearDown() override { media::SetTestSourceHooks({}); }
    const test::TempDir folder_;
    // This relies on folder_ being declared before out_, so the folder exists when out_ is built
    // from it.
    const std::string out_ = (folder_ / "motion.avi").string();
};

// 8 s still, 6 s of motion, then the camera vanishes: two blocks reported as
// they start, the summary, the movie kept and playable, exit status 1.
TEST_F(MotionSubcommandTest, ReportsTheBlocksAndKeepsTheMovieOfAVanishedCamera) {
    // The clip has 8 s of still scene followed by 6 s of motion.
    const fs::path clip = test::MakeMotionClip(folder_.path(), 8, 6);
    const test::ScopedEnvironment file(media::kTestDevicesVariable, clip.string());
    // With 140 the source stops after that many frames, which gives the disconnection error and
    // exit status 1 expected below.
    media::SetTestSourceHooks({std::make_shared<test::FakeCaptureClock>(), 140});
    const CliOutcome motion = RunCli({"motion", "--device", TestSourceNumber(), "-o", out_});
    EXPECT_EQ(motion.exitCode, 1);
    EXPECT_EQ(motion.err,
              "reelwright: The capture device Test video scene.avi 1.0.0 stopped delivering "
              "pictures: it was disconnected.\n");

    const std::vector<std::string> lines = Lines(motion.out);
    ASSERT_EQ(lines.size(), 4u) << motion.out;
    EXPECT_EQ(lines[0],
              "Watching Test video scene.avi 1.0.0; learning the still scene for 5 s, Ctrl+C ends");
    // The block times follow the clip: the first block starts as the motion begins after the 8 s
    // still part.
    EXPECT_TRUE(lines[1].starts_with("0.00.08,10 block 1 at score 0.9")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("0.00.13,10 block 2 at score 0.9")) << lines[2];
    ASSERT_TRUE(lines[3].starts_with(out_ + ": ")) << lines[3];
    const Summary summary = ParseSummary(lines[3], out_);
    EXPECT_EQ(summary.blocks, 2);
    // Frames 81 to 139: those the writer could not keep up with are dropped.
    EXPECT_EQ(summary.written + summary.dropped, 59) << lines[3];
    EXPECT_EQ(summary.rest, "threshold 1.0000");

    // The file must hold exactly the frames the summary claims. An empty DecodingErrors result
    // means ffmpeg decodes it without complaint.
    EXPECT_EQ(test::ProbeAvi(out_).frames, summary.written);
    EXPECT_EQ(test::DecodingErrors(out_), "");
}

// --seconds on a still scene: nothing written, a movie of no frames, exit 0.
TEST_F(MotionSubcommandTest, AStillSceneForSomeSecondsGivesAnEmptyMovie) {
    // A 2 s still clip with no motion part, so no block ever starts.
    const fs::path clip = test::MakeMotionClip(folder_.path(), 2, 0);
    const test::ScopedEnvironment file(media::kTestDevicesVariable, clip.string());
    // nullopt gives no stop count, so the source never vanishes and only --seconds ends the run.
    media::SetTestSourceHooks({std::make_shared<test::FakeCaptureClock>(), std::nullopt});
    const CliOutcome motion = RunCli(
        {"motion", "--device", TestSourceNumber(), "-o", out_, "--seconds", "8", "--fps", "5"});
    ASSERT_EQ(motion.exitCode, 0) << motion.err;
    const std::vector<std::string> lines = Lines(motion.out);
    ASSERT_EQ(lines.size(), 2u) << motion.out;
    EXPECT_EQ(lines[0], "Watching Test video scene.avi 1.0.0; learning the still scene for 5 s");
    EXPECT_EQ(lines[1], out_ + ": 0 frames written in 0 blocks, 0 dropped; threshold 1.0000");

    const test::AviStream stream = test::ProbeAvi(out_);
    EXPECT_EQ(stream.frames, 0);
    EXPECT_EQ(stream.width, 160);
    // "5/1" is the --fps 5 given above, written as the stream's frame rate.
    EXPECT_EQ(stream.rate, "5/1");
}

TEST_F(MotionSubcommandTest, RefusesAMissingDeviceAndAMovieItCannotCreate) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    // The device count is one past the last valid number, so it names a device that does not
    // exist.
    const std::string count = std::to_string(media::ListCaptureDevices().size());
    const CliOutcome missing = RunCli({"motion", "--device", count, "-o", out_});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.starts_with("reelwright: There is no capture device " + count + ": "))
        << missing.err;

    // The "missing" folder does not exist, so the file cannot be created there.
    const std::string nowhere = (folder_ / "missing" / "motion.avi").string();
    const CliOutcome uncreatable = RunCli({"motion", "--device", TestSourceNumber(), "-o", nowhere,
                                           "--seconds", "1", "--size", "320x240"});
    EXPECT_EQ(uncreatable.exitCode, 1);
    EXPECT_TRUE(uncreatable.err.starts_with("reelwright: unable to create AVI file " + nowhere))
        << uncreatable.err;
    // The failed run must leave nothing behind: no partial movie and no "missing" folder.
    EXPECT_TRUE(test::EntryNames(folder_.path()).empty());
}

// Usage errors exit with 2, unlike the run-time failures above, which exit with 1. Each expected
// message only has to appear somewhere in the error text.
TEST(MotionSubcommand, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"motion", "-o", "a.avi"}, "missing --device N"},
        {{"motion", "--device", "0"}, "missing -o OUT.avi"},
        {{"motion", "--device", "0", "-o", "a.avi", "--seconds", "0"},
         "--seconds takes a number from 1"},
        {{"motion", "--device", "0", "-o", "a.avi", "--fps", "31"},
         "--fps takes a number from 1 to 30, not '31'"},
        {{"motion", "--device", "0", "-o", "a.avi", "--margin", "1.5"},
         "--margin takes a number from 0 to 1, not '1.5'"},
        {{"motion", "--device", "0", "-o", "a.avi", "--margin", "-0.1"}, "--margin takes"},
        {{"motion", "--device", "0", "-o", "a.avi", "--margin", "0.1x"}, "--margin takes"},
        {{"motion", "--device", "0", "-o", "a.avi", "--size", "64"}, "--size takes WIDTHxHEIGHT"},
        {{"motion", "--device", "0", "-o", "a.avi", "--codec", "mjpeg"},
         "unknown option '--codec'"},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

#ifdef REELWRIGHT_BINARY
// Ctrl+C ends a watch without --seconds: the movie is closed and kept, exit 0.
TEST_F(MotionSubcommandTest, CtrlCEndsTheWatchAndKeepsTheMovie) {
    // The plain test pattern source is enough here, since Ctrl+C arrives while the scene is still
    // being learned.
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    // Collects the command's standard output and error together, so the script can poll it for the
    // first line.
    const fs::path said = folder_ / "said.txt";
    // The shell waits for the first line, so the signal comes once the command handles it.
    const std::string script =
        "'" + std::string(REELWRIGHT_BINARY) + "' motion --device " + TestSourceNumber() + " -o '" +
        out_ + "' --size 320x240 > '" + said.string() +
        "' 2>&1 & pid=$!; i=0; while ! grep -q Watching '" + said.string() +
        "' && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; kill -INT $pid; wait $pid; "
        "echo \"exit $?\"";
    // Passing the script through an environment variable keeps its own quotes from clashing with
    // the quotes of sh -c. The loop polls at most 1200 times, 0.05 s apart.
    const test::ScopedEnvironment run("RW_MOTION_SCRIPT", script);
    EXPECT_EQ(test::RunCommand("sh -c \"$RW_MOTION_SCRIPT\""), "exit 0\n");
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The interrupt lands during the 5 s learning period, so the summary reports zero frames and
    // says it stopped while learning.
    EXPECT_NE(
        text.find(out_ + ": 0 frames written in 0 blocks, 0 dropped; stopped while learning\n"),
        std::string::npos)
        << text;
    const test::AviStream stream = test::ProbeAvi(out_);
    EXPECT_EQ(stream.frames, 0);
    // 320 is the --size 320x240 given in the script.
    EXPECT_EQ(stream.width, 320);
}
#endif

}  // namespace
}  // namespace rw::cli
