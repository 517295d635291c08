#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright avi DIR_OR_IMAGES... -o OUT.avi [--fps N] [--size WxH] [--background COLOR]
Subcommand MakeAviSubcommand();

}  // namespace rw::cli
