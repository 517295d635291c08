/*
 * Adds each built-in subcommand to a Registry, in alphabetical order of name. Both the test for
 * command-line use and RunCommandLine build a fresh Registry through this function.
 */
#include "cli/builtin_subcommands.h"

#include "cli/avi_subcommand.h"
#include "cli/capture_subcommand.h"
#include "cli/convert_subcommand.h"
#include "cli/devices_subcommand.h"
#include "cli/edit_subcommand.h"
#include "cli/gif_subcommand.h"
#include "cli/motion_subcommand.h"
#include "cli/record_subcommand.h"
#include "cli/split_subcommand.h"
#include "cli/transition_subcommand.h"
#include "cli/video_subcommands.h"

namespace rw::cli {

void RegisterBuiltinSubcommands(Registry& registry) {
    // A subcommand missing from this list is unknown to both help and dispatch.
    registry.add(MakeAviSubcommand());
    registry.add(MakeCaptureSubcommand());
    registry.add(MakeConvertSubcommand());
    registry.add(MakeDevicesSubcommand());
    registry.add(MakeEditSubcommand());
    registry.add(MakeGifSubcommand());
    registry.add(MakeGrabSubcommand());
    registry.add(MakeInfoSubcommand());
    registry.add(MakeMotionSubcommand());
    registry.add(MakeRecordSubcommand());
    registry.add(MakeSnapshotSubcommand());
    registry.add(MakeSplitSubcommand());
    registry.add(MakeTransitionSubcommand());
}

}  // namespace rw::cli
