#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright gif IMAGES... -o OUT.gif [--delay MS] [--order forward|backward]
//   [--size WxH] [--background COLOR] [--transition KIND] [--optimize]
Subcommand MakeGifSubcommand();

}  // namespace rw::cli
