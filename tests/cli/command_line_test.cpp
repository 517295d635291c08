#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace rw::cli {
namespace {

// Builds four subcommands, each entered as name, one-line summary, argument synopsis, longer
// description and handler. One handler returns normally; the other three throw an Error, a
// UsageError and a standard exception, so every error path of the dispatcher is covered.
Registry TestRegistry() {
    Registry registry;
    registry.add({"echo", "Print the arguments", "[WORDS...]", "Writes each word after \"echo:\".",
                  [](const std::vector<std::string>& args, Context& context) {
                      context.out << "echo:";
                      for (const std::string& arg : args) {
                          context.out << ' ' << arg;
                      }
                      context.out << '\n';
                      return kExitOk;
                  }});
    registry.add({"fail", "Fail like a missing file", "VIDEO", "",
                  [](const std::vector<std::string>&, Context&) -> int {
                      // The embedded newline must come out as a space, because the dispatcher
                      // reports an error on a single line.
                      throw Error("Cannot open clip.mp4\nNo such file");
                  }});
    registry.add({"misuse", "Reject its arguments", "", "",
                  [](const std::vector<std::string>&, Context&) -> int {
                      throw UsageError("missing VIDEO");
                  }});
    registry.add({"crash", "Fail unexpectedly", "", "",
                  [](const std::vector<std::string>&, Context&) -> int {
                      throw std::out_of_range("index 7 out of range");
                  }});
    return registry;
}

// One invocation and what it must produce. An empty outHas and an unset outIs leave stdout
// unchecked; errIs is always compared in full, so "" means stderr stayed empty.
struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> outHas;  // substrings of stdout
    std::optional<std::string> outIs;
    std::string errIs;
};

TEST(RunCommandLineTest, DispatchesAndReports) {
    // Only subcommands with a usage line are listed, with their names padded to one width: "echo"
    // gets four spaces and "misuse", the longest name here, gets two, so both summaries start in
    // the same column.
    const std::vector<std::string> usage = {
        "Reelwright 7.4.5",
        "Usage: reelwright [SUBCOMMAND] [ARGS...]",
        "With no arguments, opens the main window; with only names of existing files\n"
        "(none of them a subcommand's name), opens them there.",
        "echo    Print the arguments",
        "misuse  Reject its arguments",
        "  --verbose    Before SUBCOMMAND: also show FFmpeg's"};
    const std::vector<std::string> echoHelp = {"Usage: reelwright echo [WORDS...]\n",
                                               "Print the arguments\n",
                                               "Writes each word after \"echo:\"."};
    // The hint that follows usage errors not tied to a subcommand. A UsageError thrown by a
    // subcommand names that subcommand's own --help instead.
    const std::string seeHelp = " (see reelwright --help)\n";
    const std::vector<Case> cases = {
        {{"--help"}, 0, usage, {}, ""},
        {{"-h"}, 0, usage, {}, ""},
        {{"help"}, 0, usage, {}, ""},
        {{"--version"}, 0, {}, "Reelwright 7.4.5\n", ""},
        {{"--version", "now"}, 2, {}, "", "reelwright: unexpected argument 'now'" + seeHelp},
        {{"nope"}, 2, {}, "", "reelwright: unknown subcommand 'nope'" + seeHelp},
        {{"--nope"}, 2, {}, "", "reelwright: unknown option '--nope'" + seeHelp},
        {{"help", "nope"}, 2, {}, "", "reelwright: unknown subcommand 'nope'" + seeHelp},
        {{"echo", "--help"}, 0, echoHelp, {}, ""},
        {{"help", "echo"}, 0, echoHelp, {}, ""},
        // Help must win over running: "fail" would exit 1.
        {{"fail", "-h"}, 0, {"Usage: reelwright fail VIDEO\n"}, {}, ""},
        {{"echo", "a", "--help"}, 0, {}, "echo: a --help\n", ""},
        {{"echo", "a b", "c"}, 0, {}, "echo: a b c\n", ""},
        {{"fail"}, 1, {}, "", "reelwright: Cannot open clip.mp4 No such file\n"},
        {{"misuse"}, 2, {}, "", "reelwright: missing VIDEO (see reelwright misuse --help)\n"},
        {{"crash"}, 1, {}, "", "reelwright: index 7 out of range\n"},
        // A program option before the subcommand, not one of its arguments.
        {{"--verbose", "echo", "a"}, 0, {}, "echo: a\n", ""},
        {{"echo", "--verbose"}, 0, {}, "echo: --verbose\n", ""},
        {{"--verbose", "--help"}, 0, usage, {}, ""},
        {{"--verbose", "nope"}, 2, {}, "", "reelwright: unknown subcommand 'nope'" + seeHelp},
    };

    const Registry registry = TestRegistry();
    for (const Case& c : cases) {
        // The label only names the case in failure messages, so its trailing space does no harm.
        std::string label;
        for (const std::string& arg : c.args) {
            label += arg + ' ';
        }
        SCOPED_TRACE("reelwright " + label);
        // Fresh streams for each case, so no output carries over from one case to the next.
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(c.args, registry, out, err), c.exitCode);
        for (const std::string& part : c.outHas) {
            EXPECT_NE(out.str().find(part), std::string::npos) << part << "\nin:\n" << out.str();
        }
        // stdout is compared exactly only when the case gives outIs; otherwise only the outHas
        // substrings are required.
        if (c.outIs) {
            EXPECT_EQ(out.str(), *c.outIs);
        }
        EXPECT_EQ(err.str(), c.errIs);
    }
}

TEST(RunCommandLineTest, HelpSaysWhenThereAreNoSubcommands) {
    std::ostringstream out, err;
    // An empty registry still answers --help with exit 0, and the help text says there is nothing
    // to run.
    EXPECT_EQ(RunCommandLine({"--help"}, Registry{}, out, err), 0);
    EXPECT_NE(out.str().find("No subcommands yet."), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST(RunCommandLineTest, ErrorStartsOnItsOwnLineAfterAProgressBar) {
    Registry registry;
    registry.add(
        {"copy", "Copy frames", "", "", [](const std::vector<std::string>&, Context& c) -> int {
             // start draws 0/2 at once and advance redraws 1/2, each after a carriage return on
             // the same line. One of the two steps fills 10 of the 20 bar cells, so the bar reads
             // 50%.
             c.progress.start(2, "Copying");
             c.progress.advance();
             throw Error("Disk full");
         }});
    std::ostringstream out, err;
    // Progress is drawn only when stderr is a terminal, so the flag is forced here. The expected
    // text then shows a newline before the error, which ends the bar line instead of overwriting
    // it.
    EXPECT_EQ(RunCommandLine({"copy"}, registry, out, err, /*errIsTerminal=*/true), 1);
    EXPECT_EQ(err.str(),
              "\rCopying [....................]   0%  (0/2)"
              "\rCopying [##########..........]  50%  (1/2)\n"
              "reelwright: Disk full\n");
}

// IsCommandLineRun is false only when the window should open. That happens with no arguments, or
// when every argument is an existing file and none is a subcommand name or starts with a dash.
TEST(IsCommandLineRunTest, OnlyExistingFilesOpenTheWindow) {
    const Registry registry = TestRegistry();
    // A file check that needs no disk. "echo" and "-clip.mp4" exist as files here to show that a
    // subcommand name or an option still wins over a file.
    const auto isFile = [](const std::string& path) {
        return path == "/v/clip.mp4" || path == "/p/photo.png" || path == "echo" ||
               path == "-clip.mp4";
    };
    const struct {
        std::vector<std::string> args;
        bool commandLine;
    } cases[] = {
        {{}, false},
        {{"/v/clip.mp4"}, false},
        {{"/v/clip.mp4", "/p/photo.png"}, false},
        {{"/v/clip.mp4", "/v/missing.mp4"}, true},  // reported as an unknown subcommand
        {{"/v/missing.mp4"}, true},
        {{"echo"}, true},  // the subcommand, though a file "echo" exists
        {{"echo", "/v/clip.mp4"}, true},
        {{"help"}, true},
        {{"--help"}, true},
        {{"--verbose", "echo"}, true},
        {{"-clip.mp4"}, true},  // an option, whatever the folder holds
        {{"/p/photo.png", "--help"}, true},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const std::string& arg : c.args) {
            text += ' ' + arg;
        }
        EXPECT_EQ(IsCommandLineRun(c.args, registry, isFile), c.commandLine) << text;
    }

    // The built-in subcommands and the files on disc.
    char program[] = "reelwright";
    char info[] = "info";
    char folder[] = "/";
    char file[] = "/proc/self/exe";
    // argv ends with a null pointer as a C main receives it. The argc passed decides how many
    // entries are read.
    char* argv[] = {program, info, folder, nullptr};
    // With argc 1 there are no arguments, so the window opens.
    EXPECT_FALSE(IsCommandLineInvocation(1, argv));
    EXPECT_TRUE(IsCommandLineInvocation(2, argv));
    EXPECT_TRUE(IsCommandLineInvocation(3, argv));
    // "/" exists but is a folder, so it does not count as a file to open.
    argv[1] = folder;  // a folder is not a file to open
    EXPECT_TRUE(IsCommandLineInvocation(2, argv));
    // A path to an existing regular file on Linux, so the window opens for it.
    argv[1] = file;
    EXPECT_FALSE(IsCommandLineInvocation(2, argv));
}

}  // namespace
}  // namespace rw::cli
