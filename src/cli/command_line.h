#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/registry.h"

namespace rw::cli {

// Whether the arguments (program name left out) ask for the command line
// rather than the main window: the first is an option ("-...") or a subcommand
// name ("help" too), or one of them is not an existing file. When every
// argument is a file (a file manager opening files with the program), the main
// window starts and opens them. A subcommand name wins over a file of that name.
bool IsCommandLineRun(const std::vector<std::string>& args, const Registry& registry,
                      const std::function<bool(const std::string&)>& isFile);

// IsCommandLineRun with the built-in subcommands and the files on disc; the
// program then runs without a window.
bool IsCommandLineInvocation(int argc, char** argv);

// Runs the command line with the built-in subcommands, std::cout, std::cerr and
// a progress bar on stderr when that is a terminal. Returns the exit code.
int RunCommandLine(int argc, char** argv);

// The same over any registry and streams. args leaves out the program name.
// errIsTerminal decides whether the progress bar draws on err. FFmpeg's own
// messages are dropped while a subcommand runs, unless "--verbose" comes
// before its name.
int RunCommandLine(const std::vector<std::string>& args, const Registry& registry,
                   std::ostream& out, std::ostream& err, bool errIsTerminal = false);

}  // namespace rw::cli
