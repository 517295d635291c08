#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/builtin_subcommands.h"
#include "cli/command_line.h"

namespace rw::cli {

struct CliOutcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the command line with the built-in subcommands, capturing what it says.
inline CliOutcome RunCli(const std::vector<std::string>& args) {
    Registry registry;
    RegisterBuiltinSubcommands(registry);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunCommandLine(args, registry, out, err, false);
    return {code, out.str(), err.str()};
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace rw::cli
