// The long commands as a user ends them: the real program, a real signal.
// A recording is closed and kept; an all-or-nothing output is abandoned with
// nothing left under its name and no temporary beside it.
#include <gtest/gtest.h>

#ifdef REELWRIGHT_BINARY

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../core/run_command.h"
#include "../core/scoped_environment.h"
#include "../core/temp_dir.h"
#include "../media/avi_probe.h"
#include "../support/wait_until.h"
#include "core/base/write_bytes.h"
#include "core/codecs/picture_encoders.h"
#include "media/capture/capture_device.h"
#include "running_cli.h"

namespace rw::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RunningCli;

// Bounds a wait for a process that should end at once; a hang runs into it.
constexpr auto kEndsWithin = 15s;

// The number `reelwright devices` gives the test source: after the real devices.
std::string TestSourceNumber() {
    return std::to_string(media::ListCaptureDevices().size() - 1);
}

RunningCli Start(const std::vector<std::string>& args) {
    return RunningCli(REELWRIGHT_BINARY, args);
}

// Waits (at most 15 s) until there is a file in `folder`, one holding some
// bytes when `written`.
bool WaitForFileIn(const fs::path& folder, bool written) {
    return test::WaitUntil(
        [&] {
            std::error_code ec;
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->is_regular_file(ec) && (!written || it->file_size(ec) > 0)) {
                    return true;
                }
            }
            return false;
        },
        kEndsWithin);
}

// Waits (at most 15 s) until the program has taken signal `number`: its
// handler has run.
bool WaitUntilTaken(const RunningCli& program, int number) {
    return test::WaitUntil([&] { return !program.signalPending(number); }, kEndsWithin);
}

std::string SignalName(int number) {
    return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// The writing end of a named pipe the program reads as one of its inputs: its
// open() returns once the program has opened the pipe, that is, once the
// program waits on it. A program gone before it read everything fails the
// writes rather than ending the tests with SIGPIPE.
class FeedingPipe {
public:
    explicit FeedingPipe(const fs::path& path) : path_(path) {
        ::mkfifo(path.c_str(), 0600);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~FeedingPipe() {
        close();
        ::sigaction(SIGPIPE, &previous_, nullptr);
    }
    FeedingPipe(const FeedingPipe&) = delete;
    FeedingPipe& operator=(const FeedingPipe&) = delete;

    // Waits (at most 15 s) for the program to open the pipe.
    bool open() {
        const bool opened = test::WaitUntil(
            [&] {
                fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return fd_ >= 0;
            },
            kEndsWithin);
        if (opened) {
            ::fcntl(fd_, F_SETFL, 0);
        }
        return opened;
    }
    void write(const Bytes& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    fs::path path_;
    int fd_ = -1;
    struct sigaction previous_ {};
};

Bytes SmallBmp(std::uint8_t level) {
    Image picture(16, 16);
    picture.fill(level, level, level);
    return EncodeBmp(picture, 72, {3, 8}, {});
}

Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InterruptTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg makes the clips and ffprobe reads the movies back";
        }
    }
    const test::TempDir folder_;
    const fs::path out_ = folder_ / "out";
};

// Each of the three signals ends a recording early as Ctrl+C ends `motion`:
// the movie written so far is closed, playable and under its name, with no
// temporary left beside it.
TEST_F(InterruptTest, ASignalClosesTheRecordingUnderItsName) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(SignalName(number));
        const test::TempDir folder;
        const std::string movie = (folder / "movie.avi").string();
        RunningCli record = Start({"record", "--device", TestSourceNumber(), "-o", movie,
                                   "--seconds", "60", "--size", "320x240"});
        ASSERT_TRUE(record.started());
        // The movie's header is written with its first frame.
        ASSERT_TRUE(WaitForFileIn(folder.path(), true)) << "the movie was never begun";
        record.signal(number);
        const RunningCli::Outcome outcome = record.wait(kEndsWithin);
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.killedBy, 0);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(outcome.out.starts_with(movie + ": ")) << outcome.out;
        EXPECT_EQ(test::EntryNames(folder.path()), std::set<std::string>{"movie.avi"});
        if (fs::exists(movie)) {
            EXPECT_GE(test::ProbeAvi(movie).frames, 1);
            EXPECT_EQ(test::DecodingErrors(movie), "");
        }
    }
}

// Under nohup, which starts the program ignoring SIGHUP, a hangup leaves the
// recording going; SIGTERM still ends it.
TEST_F(InterruptTest, AHangupIgnoredFromTheStartStaysIgnored) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const std::string movie = (folder_ / "movie.avi").string();
    RunningCli record(REELWRIGHT_BINARY,
                      {"record", "--device", TestSourceNumber(), "-o", movie, "--seconds", "60",
                       "--size", "320x240"},
                      {SIGHUP});
    ASSERT_TRUE(WaitForFileIn(folder_.path(), true)) << "the movie was never begun";
    record.signal(SIGHUP);
    // A hangup acted on ends the recording within a frame or two; a second is
    // many times that.
    test::SleepThroughQuietPeriod(1s);
    EXPECT_TRUE(record.running());
    record.signal(SIGTERM);
    const RunningCli::Outcome outcome = record.wait(kEndsWithin);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(test::EntryNames(folder_.path()), std::set<std::string>{"movie.avi"});
}

// SIGTERM to `motion` still learning the scene: the summary, and the movie
// of no frames in place.
TEST_F(InterruptTest, SigtermEndsMotionAsCtrlCDoes) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    const std::string movie = (folder_ / "motion.avi").string();
    RunningCli motion =
        Start({"motion", "--device", TestSourceNumber(), "-o", movie, "--size", "320x240"});
    const std::optional<std::string> watching = motion.readLine(kEndsWithin);
    ASSERT_TRUE(watching.has_value());
    EXPECT_TRUE(watching->starts_with("Watching Reelwright test pattern")) << *watching;
    motion.signal(SIGTERM);
    const RunningCli::Outcome outcome = motion.wait(kEndsWithin);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.killedBy, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(movie + ": 0 frames written in 0 blocks, 0 dropped; "
                                       "stopped while learning\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(test::EntryNames(folder_.path()), std::set<std::string>{"motion.avi"});
    EXPECT_EQ(test::ProbeAvi(movie).frames, 0);
}

// A camera giving a picture every 20 s: `record --seconds 2` ends after about
// 2 s with the one picture it got, not at the camera's next picture.
TEST_F(InterruptTest, ASlowCameraDoesNotHoldTheEndOfARecording) {
    const fs::path clip = folder_ / "slow.avi";
    test::RunCommand(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:rate=1/20 -frames:v 2 "
        "-c:v mjpeg '" +
        clip.string() + "'");
    const test::ScopedEnvironment camera(media::kTestDevicesVariable, clip.string());
    const std::string movie = (folder_ / "movie.avi").string();
    RunningCli record =
        Start({"record", "--device", TestSourceNumber(), "-o", movie, "--seconds", "2"});
    const RunningCli::Outcome outcome = record.wait(40s);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_LT(outcome.took, 15s);
    EXPECT_EQ(test::ProbeAvi(movie).frames, 1);
}

// Each still's name reaches a pipe as soon as the still is saved; an
// interrupt ends the series, the stills saved staying, with status 1.
TEST_F(InterruptTest, CaptureNamesEachStillAtOnceAndStopsOnASignal) {
    const test::ScopedEnvironment pattern(media::kTestDevicesVariable, "1");
    fs::create_directory(out_);
    RunningCli capture = Start({"capture", "--device", TestSourceNumber(), "-o", out_.string(),
                                "--every", "30", "--count", "3", "--size", "320x240"});
    const std::optional<std::string> first = capture.readLine(20s);
    ASSERT_TRUE(first.has_value()) << "the first still's name did not come while it ran";
    EXPECT_TRUE(fs::exists(*first)) << *first;
    capture.signal(SIGINT);
    const RunningCli::Outcome outcome = capture.wait(kEndsWithin);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "reelwright: Interrupted after 1 of 3 stills.\n");
    EXPECT_NE(outcome.out.find("1 still of Reelwright test pattern 1.0.0 saved in " +
                               out_.string() + "\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(test::EntryNames(out_).size(), 1u);
}

// gif and avi interrupted while they read their second picture (a named pipe
// the test holds): status 1, a message, and nothing but the pictures in the
// folder: no output, no temporary.
TEST_F(InterruptTest, AnInterruptedGifOrAviLeavesNothing) {
    const struct {
        const char* command;
        const char* output;
        int signal;
    } cases[] = {{"gif", "out.gif", SIGINT}, {"avi", "out.avi", SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const test::TempDir folder;
        WriteBytesToFile(folder / "a.bmp", SmallBmp(40));
        WriteBytesToFile(folder / "c.bmp", SmallBmp(200));
        FeedingPipe second(folder / "b.bmp");
        const std::string output = (folder / c.output).string();
        RunningCli run = Start({c.command, (folder / "a.bmp").string(), (folder / "b.bmp").string(),
                                (folder / "c.bmp").string(), "-o", output, "--size", "16x16"});
        ASSERT_TRUE(second.open()) << "the program never opened the second picture";
        run.signal(c.signal);
        // The signal is taken while the program waits on the pipe.
        ASSERT_TRUE(WaitUntilTaken(run, c.signal)) << "the program never took the signal";
        second.write(SmallBmp(120));
        second.close();
        const RunningCli::Outcome outcome = run.wait(kEndsWithin);
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.killedBy, 0);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "reelwright: Interrupted: " + output + " was not written.\n");
        EXPECT_EQ(test::EntryNames(folder.path()),
                  (std::set<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    }
}

// A split whose source (a named pipe) has given half its bytes: SIGTERM
// abandons it, and its output folder is left empty.
TEST_F(InterruptTest, AnInterruptedSplitLeavesNothing) {
    const fs::path clip = folder_ / "clip.avi";
    test::RunCommand(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:rate=10:d=5 -c:v mjpeg '" +
        clip.string() + "'");
    const Bytes bytes = FileBytes(clip);
    fs::create_directory(out_);
    FeedingPipe source(folder_ / "source.avi");
    RunningCli split =
        Start({"split", (folder_ / "source.avi").string(), "--video", (out_ / "v.avi").string()});
    ASSERT_TRUE(source.open()) << "the program never opened the source";
    source.write(
        Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));
    ASSERT_TRUE(WaitForFileIn(out_, false)) << "the split never began its output";
    split.signal(SIGTERM);
    // The split waits on the pipe; the rest of the source never comes.
    ASSERT_TRUE(WaitUntilTaken(split, SIGTERM)) << "the program never took the signal";
    // Its main thread looks at the flag the handler raised every 100 ms and
    // shows no sign of having done so; the source ends ten looks later.
    std::this_thread::sleep_for(1s);
    source.close();
    const RunningCli::Outcome outcome = split.wait(kEndsWithin);
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.killedBy, 0);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "reelwright: Interrupted: the split was abandoned and nothing was written.\n");
    EXPECT_TRUE(test::EntryNames(out_).empty());
}

}  // namespace
}  // namespace rw::cli

#endif
