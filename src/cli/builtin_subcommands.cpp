#include "cli/builtin_subcommands.h"

namespace rw::cli {

void RegisterBuiltinSubcommands(Registry& registry) {
    // One line per subcommand, e.g. registry.add(MakeExtractSubcommand());
    (void)registry;
}

}  // namespace rw::cli
