#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// reelwright split IN.avi [--video OUT.avi] [--audio OUT.wav]
Subcommand MakeSplitSubcommand();

}  // namespace rw::cli
