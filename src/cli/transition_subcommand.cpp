#include "cli/transition_subcommand.h"

namespace rw::cli {

Subcommand MakeTransitionSubcommand() {
    return {"transition", "Write the in-between frames of a transition effect", "FROM TO", "",
            [](const std::vector<std::string>&, Context&) { return kExitFailure; }};
}

}  // namespace rw::cli
