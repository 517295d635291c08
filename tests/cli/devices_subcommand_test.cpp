/*
 * Tests the devices and snapshot subcommands against a built-in test pattern source. The source
 * appears only while the environment variable kTestDevicesVariable is set, and it is numbered
 * after any real capture devices. ScopedEnvironment sets or removes the variable for one test, and
 * the tests work out the source's number at run time so the results do not depend on the machine's
 * hardware. SetTestSourceHooks makes the source stop, to check how a device that vanishes during a
 * snapshot is reported.
 */
#include "cli/devices_subcommand.h"

#include <gtest/gtest.h>

#include <string>

#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "core/codecs/image_readers.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "media/capture/test_pattern.h"
#include "run_cli.h"

namespace rw::cli {
namespace {

// The number `reelwright devices` gives the test source: after the real devices.
std::string TestSourceNumber() {
    // Only valid while the test variable is set: the test source is then the last entry, so with
    // two real devices it is number 2.
    return std::to_string(media::ListCaptureDevices().size() - 1);
}

TEST(DevicesSubcommand, ListsTheTestPatternWithItsFormats) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const CliOutcome devices = RunCli({"devices"});
    EXPECT_EQ(devices.exitCode, 0) << devices.err;
    const std::string expected = TestSourceNumber() +
                                 ": Reelwright test pattern 1.0.0\n"
                                 "   Inputs: Camera\n"
                                 "   Size:   640x480\n"
                                 "   Format BGR3 (24-bit BGR 8-8-8): 320x240, 640x480, "
                                 "1280x720, 1920x1080\n";
    // The real devices are listed first, so only the end of the output is fixed.
    EXPECT_TRUE(devices.out.ends_with(expected)) << devices.out;
}

TEST(DevicesSubcommand, SaysWhenThereIsNone) {
    // nullopt removes the variable, so only real devices can appear.
    const test::ScopedEnvironment none(media::kTestDevicesVariable, std::nullopt);
    if (!media::ListCaptureDevices().empty()) {
        GTEST_SKIP() << "this machine has a capture device";
    }
    const CliOutcome devices = RunCli({"devices"});
    EXPECT_EQ(devices.exitCode, 0);
    EXPECT_EQ(devices.out, "No capture devices found.\n");

    const test::TempDir folder;
    // With no devices, even device 0 is out of range. The run must fail with exit 1 and leave no
    // file behind.
    const CliOutcome snapshot =
        RunCli({"snapshot", "--device", "0", "-o", (folder / "shot.png").string()});
    EXPECT_EQ(snapshot.exitCode, 1);
    EXPECT_EQ(snapshot.err,
              "reelwright: There is no capture device 0: no capture devices were found.\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
}

TEST(SnapshotSubcommand, SavesTheFirstPictureAtTheGrantedSize) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const test::TempDir folder;
    const struct {
        const char* size;
        int width;
        int height;
        bool noted;
    } cases[] = {{"320x240", 320, 240, false}, {"1300x700", 1280, 720, true}};
    for (const auto& c : cases) {
        const std::string out = (folder / "shot.png").string();
        const CliOutcome snapshot =
            RunCli({"snapshot", "--device", TestSourceNumber(), "-o", out, "--size", c.size});
        ASSERT_EQ(snapshot.exitCode, 0) << snapshot.err;
        EXPECT_EQ(snapshot.out, out + ": picture of Reelwright test pattern 1.0.0, " +
                                    std::to_string(c.width) + " x " + std::to_string(c.height) +
                                    "\n");
        EXPECT_EQ(snapshot.err.empty(), !c.noted) << snapshot.err;
        const Image picture = ReadImageFile(out);
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
        // The pattern draws a frame number into each picture. Reading 0 proves the saved picture
        // is the first one delivered.
        EXPECT_EQ(media::ReadNumber(picture, media::kPatternNumberX, media::kPatternNumberY,
                                    media::PatternNumberScale({c.width, c.height})),
                  0);
    }
}

TEST(SnapshotSubcommand, RefusesAMissingDeviceAndReportsOneThatStops) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const test::TempDir folder;
    const std::string out = (folder / "shot.bmp").string();
    // The device count is one past the highest valid number, so it names a device that does not
    // exist.
    const std::string count = std::to_string(media::ListCaptureDevices().size());

    const CliOutcome missing = RunCli({"snapshot", "--device", count, "-o", out});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "reelwright: There is no capture device " + count +
                               ": the devices are numbered 0 to " + TestSourceNumber() +
                               " (see `reelwright devices`).\n");

    // With these hooks, the source stops delivering, which the run reports as a disconnection. The
    // empty hooks restore the normal source right after the run.
    media::SetTestSourceHooks({nullptr, 0});
    const CliOutcome vanished = RunCli({"snapshot", "--device", TestSourceNumber(), "-o", out});
    media::SetTestSourceHooks({});
    EXPECT_EQ(vanished.exitCode, 1);
    EXPECT_EQ(vanished.err,
              "reelwright: The capture device Reelwright test pattern 1.0.0 stopped delivering "
              "pictures: it was disconnected.\n");
    // Neither failed snapshot may leave a partial file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SnapshotSubcommand, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"snapshot", "-o", "a.png"}, "missing --device N"},
        {{"snapshot", "--device", "0"}, "missing -o OUT.EXT"},
        {{"snapshot", "--device", "x", "-o", "a.png"}, "--device takes a device number"},
        {{"snapshot", "--device", "0", "-o", "a.png", "--size", "640"},
         "--size takes WIDTHxHEIGHT"},
        {{"snapshot", "--device", "0", "-o", "a.png", "--size", "0x10"},
         "--size takes WIDTHxHEIGHT"},
        {{"devices", "extra"}, "unexpected argument 'extra'"},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = RunCli(c.args);
        // Every case here is an argument error, so each must give exit code 2.
        EXPECT_EQ(outcome.exitCode, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST(DevicesSubcommand, FrameSizesText) {
    // Discrete sizes are joined in the order given, a range is described by its minimum, maximum
    // and step, and a description with neither gives "sizes not stated".
    EXPECT_EQ(FrameSizesText({{{640, 480}, {320, 240}}, {}}), "640x480, 320x240");
    EXPECT_EQ(FrameSizesText({{}, media::FrameSizeRange{{48, 32}, {1920, 1080}, {16, 8}}}),
              "48x32 to 1920x1080 in steps of 16x8");
    EXPECT_EQ(FrameSizesText({}), "sizes not stated");
}

}  // namespace
}  // namespace rw::cli
