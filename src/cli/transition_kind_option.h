#pragma once

#include <string>

#include "core/gif/transition_effects.h"

namespace rw::cli {

// The kind a transition option names; throws UsageError listing the names for
// any other text.
TransitionKind TransitionKindOption(const std::string& option, const std::string& name);

// The names for an option's help, a few to a line, the lines after the first
// indented to the help's description column.
std::string TransitionKindHelp();

}  // namespace rw::cli
