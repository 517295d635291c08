#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/registry.h"

namespace rw::cli {

// True when the program was given any argument; it then runs without a window.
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
