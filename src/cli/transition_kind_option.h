#pragma once

#include <string>
#include <vector>

namespace rw::cli {

// The names of the transition effects, as a Choice option takes them; the
// index of a name is its TransitionKind.
std::vector<std::string> TransitionKindChoices();

// The names for an option's help, a few to a line.
std::string TransitionKindHelp();

}  // namespace rw::cli
