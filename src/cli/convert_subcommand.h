#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright convert IN -o OUT.EXT [output options]
Subcommand MakeConvertSubcommand();

}  // namespace rw::cli
