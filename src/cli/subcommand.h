#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/progress_bar.h"

namespace rw::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Thrown by a subcommand whose arguments make no sense. The message is shown
// with a pointer to the subcommand's help and the program exits with kExitUsage.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// What a running subcommand may talk to. It never writes to std::cout or
// std::cerr directly, so tests can capture everything it says.
struct Context {
    std::ostream& out;
    std::ostream& err;
    ProgressBar& progress;
};

// Gets the arguments after the subcommand's name. Returns the exit code; may
// throw rw::Error (user-visible failure) or UsageError.
using RunFunction = std::function<int(const std::vector<std::string>& args, Context& context)>;

struct Subcommand {
    std::string name;
    std::string summary;  // one line, shown in the list of subcommands
    std::string usage;    // the arguments, as in "VIDEO [OUTPUT]"
    std::string details;  // further help text, may be empty
    RunFunction run;
};

}  // namespace rw::cli
