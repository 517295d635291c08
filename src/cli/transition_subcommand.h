#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright transition FROM TO --kind NAME -o DIR/stem.EXT [--background COLOR] [output options]
Subcommand MakeTransitionSubcommand();

}  // namespace rw::cli
