#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// `reelwright info FILE`: what a video file holds.
Subcommand MakeInfoSubcommand();
// `reelwright grab FILE --at TIME -o OUT.EXT`: one frame, frame-accurately, in any output format.
Subcommand MakeGrabSubcommand();

}  // namespace rw::cli
