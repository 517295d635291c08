/*
 * Tests the record subcommand through RunCli, with the built-in test pattern offered as the last
 * capture device once kTestDevicesVariable is set to "1". A one-second recording is read back with
 * ffprobe, and a source that stops after a few frames must still leave its movie. A device number
 * past the end is refused without creating a file, and malformed arguments exit with status 2 and
 * a message naming the problem.
 */
#include "cli/record_subcommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "../media/avi_probe.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

// The number `reelwright devices` gives the test source: after the real devices.
std::string TestSourceNumber() {
    // The test source is listed after every real device, so its number is the count minus one.
    return std::to_string(media::ListCaptureDevices().size() - 1);
}

TEST(RecordSubcommand, RecordsTheTestPatternForASecond) {
    if (!test::HaveFfmpegTools()) {
        GTEST_SKIP() << "ffprobe reads the movie back";
    }
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const test::TempDir folder;
    const std::string out = (folder / "movie.avi").string();
    const CliOutcome record =
        RunCli({"record", "--device", TestSourceNumber(), "-o", out, "--seconds", "1", "--fps",
                "10", "--codec", "mjpeg", "--size", "320x240", "--date", "--time"});
    ASSERT_EQ(record.exitCode, 0) << record.err;
    EXPECT_TRUE(record.out.starts_with(out + ": ")) << record.out;
    EXPECT_NE(record.out.find(" frames written, "), std::string::npos) << record.out;
    EXPECT_NE(record.out.find(" dropped\n"), std::string::npos) << record.out;

    const test::AviStream stream = test::ProbeAvi(out);
    EXPECT_EQ(stream.codec, "mjpeg");
    EXPECT_EQ(stream.rate, "10/1");
    EXPECT_EQ(stream.width, 320);
    EXPECT_EQ(stream.height, 240);
    // One second at 10 frames a second should give 10 frames. Two either way absorb timing at the
    // start and the end.
    EXPECT_LE(std::abs(stream.frames - 10), 2) << stream.frames;
}

TEST(RecordSubcommand, KeepsTheMovieOfADeviceThatStops) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const test::TempDir folder;
    const std::string out = (folder / "movie.avi").string();
    // No fake clock. The source stops after 3 frames, well inside the 5 seconds asked for.
    media::SetTestSourceHooks({nullptr, 3});
    const CliOutcome record = RunCli({"record", "--device", TestSourceNumber(), "-o", out,
                                      "--seconds", "5", "--size", "320x240"});
    // The hooks are reset right after the run, before any check, so later tests get an unhooked
    // source.
    media::SetTestSourceHooks({});
    EXPECT_EQ(record.exitCode, 1);
    EXPECT_NE(record.out.find(" frames written, "), std::string::npos) << record.out;
    EXPECT_EQ(record.err,
              "reelwright: The capture device Reelwright test pattern 1.0.0 stopped delivering "
              "pictures: it was disconnected.\n");
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(RecordSubcommand, RefusesAMissingDevice) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const test::TempDir folder;
    const std::string out = (folder / "movie.avi").string();
    // The device count is the first number that names no device. The message gives the valid
    // range, 0 to the test source's number.
    const std::string count = std::to_string(media::ListCaptureDevices().size());
    const CliOutcome missing = RunCli({"record", "--device", count, "-o", out});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "reelwright: There is no capture device " + count +
                               ": the devices are numbered 0 to " + TestSourceNumber() +
                               " (see `reelwright devices`).\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Each case must fail while its arguments are read: exit code 2, with the message found in the
// error text. Device number -1 is refused by range, and "--seconds" is missing its value.
TEST(RecordSubcommand, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"record", "-o", "a.avi"}, "missing --device N"},
        {{"record", "--device", "0"}, "missing -o OUT.avi"},
        {{"record", "--device", "-1", "-o", "a.avi"}, "--device takes a device number"},
        {{"record", "--device", "0", "-o", "a.avi", "--seconds", "0"},
         "--seconds takes a number from 1"},
        {{"record", "--device", "0", "-o", "a.avi", "--fps", "31"},
         "--fps takes a number from 1 to 30, not '31'"},
        {{"record", "--device", "0", "-o", "a.avi", "--fps", "0"}, "--fps takes a number"},
        {{"record", "--device", "0", "-o", "a.avi", "--codec", "divx"},
         "--codec takes one of msvideo1, mjpeg, mpeg4, h264, raw, not 'divx'"},
        {{"record", "--device", "0", "-o", "a.avi", "--size", "64"}, "--size takes WIDTHxHEIGHT"},
        {{"record", "--device", "0", "-o", "a.avi", "--seconds"}, "missing value after --seconds"},
        {{"record", "--device", "0", "-o", "a.avi", "--loud"}, "unknown option '--loud'"},
        {{"record", "--device", "0", "-o", "a.avi", "b.avi"}, "unexpected argument 'b.avi'"},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

}  // namespace
}  // namespace rw::cli
