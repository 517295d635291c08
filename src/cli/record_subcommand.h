#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright record --device N -o OUT.avi [--seconds S] [--fps F] [--codec NAME] ...
Subcommand MakeRecordSubcommand();

}  // namespace rw::cli
