/*
 * Turns the transition effect names into the choice list and a wrapped help text for the --kind
 * option.
 */
#include "cli/transition_kind_option.h"

#include <string_view>

#include "core/gif/transition_effects.h"

namespace rw::cli {

std::vector<std::string> TransitionKindChoices() {
    std::vector<std::string> names;
    for (const std::string_view name : TransitionKindNames()) {
        names.emplace_back(name);
    }
    return names;
}

std::string TransitionKindHelp() {
    std::string help;
    std::size_t lineLength = 0;
    for (const std::string_view name : TransitionKindNames()) {
        // A name that would take the line past 48 characters starts a new line after a comma; the
        // first name on a line gets no separator.
        if (lineLength + name.size() > 48) {
            help += ",\n";
            lineLength = 0;
        } else if (lineLength > 0) {
            help += ", ";
            lineLength += 2;
        }
        help += name;
        lineLength += name.size();
    }
    return help;
}

}  // namespace rw::cli
