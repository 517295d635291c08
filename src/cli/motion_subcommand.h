#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright motion --device N -o OUT.avi [--seconds S] [--fps F] [--margin M] [--size WxH]
Subcommand MakeMotionSubcommand();

}  // namespace rw::cli
