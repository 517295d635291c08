/*
 * Declares the program's name and the two help printers over the subcommand registry.
 */
#pragma once

#include <ostream>

#include "cli/registry.h"

namespace rw::cli {

inline constexpr const char* kProgramName = "reelwright";

void PrintUsage(const Registry& registry, std::ostream& out);
void PrintSubcommandHelp(const Subcommand& subcommand, std::ostream& out);

}  // namespace rw::cli
