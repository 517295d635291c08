#pragma once

#include <string_view>
#include <vector>

#include "cli/subcommand.h"

namespace rw::cli {

// The subcommands the program knows, kept sorted by name.
class Registry {
public:
    // Throws std::invalid_argument for an empty name, a name starting with
    // '-', the reserved name "help", a name already taken, or no run function.
    void add(Subcommand subcommand);

    const Subcommand* find(std::string_view name) const;
    const std::vector<Subcommand>& all() const { return subcommands_; }

private:
    std::vector<Subcommand> subcommands_;
};

}  // namespace rw::cli
