// Runs the built program the way a user would, with no display to open, to
// show that the command line never starts the window layer.
#include <gtest/gtest.h>

#ifdef REELWRIGHT_BINARY

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
};

// `streams` picks what is read: " 2>/dev/null" the standard output, " 2>&1 >/dev/null"
// the standard error.
Outcome RunWithoutDisplay(const std::string& arguments,
                          const std::string& streams = " 2>/dev/null") {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(REELWRIGHT_BINARY) + "' " + arguments + streams;
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        outcome.out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    if (status != -1 && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

TEST(ReelwrightBinaryTest, AnswersVersionAndHelpWithoutADisplay) {
    const Outcome version = RunWithoutDisplay("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Reelwright 7.4.5\n");

    const Outcome help = RunWithoutDisplay("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: reelwright [SUBCOMMAND] [ARGS...]"), std::string::npos)
        << help.out;

    EXPECT_EQ(RunWithoutDisplay("no-such-subcommand").exitCode, 2);
}

// FFmpeg writes its notes on damaged pictures straight to the process's
// standard error, past the command's own streams, so only the real program
// shows whether they are kept off the terminal.
TEST(ReelwrightBinaryTest, FfmpegMessagesShowOnlyWhenAskedFor) {
    const fs::path folder =
        fs::temp_directory_path() / ("rw_cli_binary_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path clip = folder / "damaged.avi";
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -f lavfi -i "
        "testsrc=size=96x64:rate=25 -t 2 -c:v mpeg4 -g 25 -y '" +
        clip.string() + "'";
    if (std::system(make.c_str()) != 0) {
        fs::remove_all(folder);
        GTEST_SKIP() << "the ffmpeg command cannot make the test clip";
    }
    // Every seventh byte of the middle fifth flipped: pictures the decoder
    // conceals with a complaint, a clip that still opens.
    std::string bytes;
    {
        std::ifstream in(clip, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (std::size_t i = bytes.size() * 2 / 5; i < bytes.size() * 3 / 5; i += 7) {
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    }
    std::ofstream(clip, std::ios::binary | std::ios::trunc) << bytes;

    const std::string grab = "grab '" + clip.string() +
                             "' --from 0:00:00 --to 0:00:02 --every 0.1 -o '" +
                             (folder / "f.bmp").string() + "'";
    const Outcome quiet = RunWithoutDisplay(grab, " 2>&1 >/dev/null");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");

    const Outcome verbose = RunWithoutDisplay("--verbose " + grab, " 2>&1 >/dev/null");
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_NE(verbose.out.find("[mpeg4 @ "), std::string::npos) << verbose.out;
    fs::remove_all(folder);
}

}  // namespace

#endif
