// Runs the built program the way a user would, with no display to open, to
// show that the command line never starts the window layer.
#include <gtest/gtest.h>

#ifdef REELWRIGHT_BINARY

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
};

Outcome RunWithoutDisplay(const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(REELWRIGHT_BINARY) + "' " + arguments + " 2>/dev/null";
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

}  // namespace

#endif
