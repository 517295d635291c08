#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright edit IN -o OUT [operations...] [output options]
Subcommand MakeEditSubcommand();

}  // namespace rw::cli
