#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright capture --device N -o DIR [--every SECONDS --count K] [--stamp date,time] ...
Subcommand MakeCaptureSubcommand();

}  // namespace rw::cli
