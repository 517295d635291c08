/*
 * Runs the program in command-line mode. IsCommandLineRun decides from the arguments whether this
 * mode applies at all. RunCommandLine takes leading --verbose flags, answers help and --version
 * itself, and refuses unknown options and names. It then hands the remaining arguments to the
 * subcommand found in the Registry, inside a Context of the output streams and a progress bar.
 * RunSubcommand turns every exception into one "reelwright: message" line on the error stream and
 * an exit code.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "cli/builtin_subcommands.h"
#include "cli/help_text.h"
#include "cli/picture_memory.h"
#include "cli/progress_bar.h"
#include "core/base/version.h"
#include "media/base/library_messages.h"

namespace rw::cli {

namespace {

bool IsHelpOption(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// Every failure is reported as one line: "reelwright: <message>".
void ReportError(std::ostream& err, std::string_view message) {
    // Line breaks inside a message are replaced by spaces so each failure stays on one line.
    std::string line(message);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    err << kProgramName << ": " << line << '\n' << std::flush;
}

int ReportUsageError(std::ostream& err, std::string_view message, std::string_view helpCommand) {
    ReportError(
        err, std::string(message) + " (see " + kProgramName + ' ' + std::string(helpCommand) + ")");
    return kExitUsage;
}

int ReportUnknownSubcommand(std::ostream& err, std::string_view name) {
    return ReportUsageError(err, "unknown subcommand '" + std::string(name) + "'", "--help");
}

// "help", "--help" and "-h", with at most the name of a subcommand after them.
int RunHelp(const std::vector<std::string>& args, const Registry& registry, std::ostream& out,
            std::ostream& err) {
    // args[0] is the help word itself: with nothing after it the general usage is printed, with
    // one name that subcommand's help, and anything more is a usage error.
    if (args.size() == 1) {
        PrintUsage(registry, out);
        return kExitOk;
    }
    if (args.size() > 2) {
        return ReportUsageError(err, "unexpected argument '" + args[2] + "'", "--help");
    }
    const Subcommand* subcommand = registry.find(args[1]);
    if (subcommand == nullptr) {
        return ReportUnknownSubcommand(err, args[1]);
    }
    PrintSubcommandHelp(*subcommand, out);
    return kExitOk;
}

int RunSubcommand(const Subcommand& subcommand, const std::vector<std::string>& args,
                  Context& context) {
    // Called on every path before any message, so an error never shares a line with an unfinished
    // progress bar.
    auto endProgressLine = [&] { context.progress.finish(); };
    try {
        const int code = subcommand.run(args, context);
        endProgressLine();
        return code;
    } catch (const UsageError& e) {
        endProgressLine();
        return ReportUsageError(context.err, e.what(), subcommand.name + " --help");
    } catch (const std::exception& e) {
        // rw::Error carries a message meant for the user; anything else is
        // still better shown as-is than turned into a crash.
        endProgressLine();
        ReportError(context.err, e.what());
        return kExitFailure;
    } catch (...) {
        endProgressLine();
        ReportError(context.err, "unexpected failure");
        return kExitFailure;
    }
}

}  // namespace

bool IsCommandLineRun(const std::vector<std::string>& args, const Registry& registry,
                      const std::function<bool(const std::string&)>& isFile) {
    // With no arguments this returns false, so the program does not run in command-line mode.
    if (args.empty()) {
        return false;
    }
    const std::string& first = args.front();
    if (first.starts_with('-') || first == "help" || registry.find(first) != nullptr) {
        return true;
    }
    // When every argument is an existing regular file this returns false. Example: "a.png b.png"
    // gives false, while "a.png typo" gives true, so the typo is reported as an unknown
    // subcommand.
    return !std::all_of(args.begin(), args.end(), isFile);
}

bool IsCommandLineInvocation(int argc, char** argv) {
    Registry registry;
    RegisterBuiltinSubcommands(registry);
    return IsCommandLineRun(std::vector<std::string>(argv + 1, argv + argc), registry,
                            [](const std::string& path) {
                                std::error_code error;
                                return std::filesystem::is_regular_file(path, error);
                            });
}

int RunCommandLine(int argc, char** argv) {
    Registry registry;
    RegisterBuiltinSubcommands(registry);
    const std::vector<std::string> args(argv + 1, argv + argc);
    KeepFreedPicturesForReuse();
    return RunCommandLine(args, registry, std::cout, std::cerr, ProgressBar::StderrIsTerminal());
}

int RunCommandLine(const std::vector<std::string>& allArgs, const Registry& registry,
                   std::ostream& out, std::ostream& err, bool errIsTerminal) {
    // Options for the whole program come before the subcommand.
    bool verbose = false;
    auto firstArg = allArgs.begin();
    // Only --verbose flags before the subcommand are taken here, and repeats are allowed; one
    // after the subcommand name goes to the subcommand.
    for (; firstArg != allArgs.end() && *firstArg == "--verbose"; ++firstArg) {
        verbose = true;
    }
    const std::vector<std::string> args(firstArg, allArgs.end());
    if (args.empty()) {
        PrintUsage(registry, out);
        return kExitOk;
    }
    const std::string& first = args.front();
    if (first == "help" || IsHelpOption(first)) {
        return RunHelp(args, registry, out, err);
    }
    if (first == "--version") {
        // --version accepts nothing after it.
        if (args.size() > 1) {
            return ReportUsageError(err, "unexpected argument '" + args[1] + "'", "--help");
        }
        out << kProductName << ' ' << kVersion << '\n';
        return kExitOk;
    }
    if (first.starts_with('-')) {
        return ReportUsageError(err, "unknown option '" + first + "'", "--help");
    }

    const Subcommand* subcommand = registry.find(first);
    if (subcommand == nullptr) {
        return ReportUnknownSubcommand(err, first);
    }
    const std::vector<std::string> subArgs(args.begin() + 1, args.end());
    // Subcommand help is given only when -h or --help is the first argument after the name; in any
    // later position it is left to the subcommand.
    if (!subArgs.empty() && IsHelpOption(subArgs.front())) {
        PrintSubcommandHelp(*subcommand, out);
        return kExitOk;
    }

    // FFmpeg's notes on the files read (damaged pictures, odd streams) would
    // come between the command's own lines; they are shown when asked for.
    const media::LibraryMessages libraryMessages(verbose);
    ProgressBar progress(err, errIsTerminal);
    Context context{out, err, progress};
    return RunSubcommand(*subcommand, subArgs, context);
}

}  // namespace rw::cli
