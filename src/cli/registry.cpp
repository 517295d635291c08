/*
 * Holds the subcommands in a vector kept sorted by name. add finds the insertion point with
 * lower_bound, refusing bad or duplicate names, and inserts there, so find can binary-search the
 * same order with the same comparison.
 */
#include "cli/registry.h"

#include <algorithm>
#include <stdexcept>

namespace rw::cli {

void Registry::add(Subcommand subcommand) {
    const std::string& name = subcommand.name;
    if (name.empty() || name.front() == '-' || name == "help") {
        throw std::invalid_argument("invalid subcommand name '" + name + "'");
    }
    if (!subcommand.run) {
        throw std::invalid_argument("subcommand '" + name + "' has no run function");
    }
    // The first entry not less than the name is either its duplicate or the place that keeps the
    // order.
    auto at =
        std::lower_bound(subcommands_.begin(), subcommands_.end(), name,
                         [](const Subcommand& s, const std::string& n) { return s.name < n; });
    if (at != subcommands_.end() && at->name == name) {
        throw std::invalid_argument("subcommand '" + name + "' registered twice");
    }
    subcommands_.insert(at, std::move(subcommand));
}

const Subcommand* Registry::find(std::string_view name) const {
    auto at = std::lower_bound(subcommands_.begin(), subcommands_.end(), name,
                               [](const Subcommand& s, std::string_view n) { return s.name < n; });
    return at != subcommands_.end() && at->name == name ? &*at : nullptr;
}

}  // namespace rw::cli
