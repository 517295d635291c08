#pragma once

#include "cli/subcommand.h"

namespace rw::cli {

// `reelwright info FILE`: what a video file holds.
Subcommand MakeInfoSubcommand();
// `reelwright grab FILE --at TIME -o OUT.EXT`: one frame, frame-accurately, in any output format;
// `reelwright grab FILE --from TIME --to TIME --every SECONDS -o DIR/STEM.EXT`: the frames of a
// range, named as the Video window names them.
Subcommand MakeGrabSubcommand();

}  // namespace rw::cli
