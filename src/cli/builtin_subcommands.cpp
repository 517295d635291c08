#include "cli/builtin_subcommands.h"

#include "cli/video_subcommands.h"

namespace rw::cli {

void RegisterBuiltinSubcommands(Registry& registry) {
    registry.add(MakeGrabSubcommand());
    registry.add(MakeInfoSubcommand());
}

}  // namespace rw::cli
