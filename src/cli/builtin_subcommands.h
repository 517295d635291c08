#pragma once

#include "cli/registry.h"

namespace rw::cli {

// Adds every subcommand the program ships with.
void RegisterBuiltinSubcommands(Registry& registry);

}  // namespace rw::cli
