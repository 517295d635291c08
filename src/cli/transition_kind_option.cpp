#include "cli/transition_kind_option.h"

#include <optional>
#include <string_view>

#include "cli/subcommand.h"

namespace rw::cli {

TransitionKind TransitionKindOption(const std::string& option, const std::string& name) {
    const std::optional<TransitionKind> kind = TransitionKindFromName(name);
    if (!kind) {
        std::string list;
        for (const std::string_view known : TransitionKindNames()) {
            list += (list.empty() ? "" : ", ") + std::string(known);
        }
        throw UsageError(option + " is one of " + list + ", not '" + name + "'");
    }
    return *kind;
}

std::string TransitionKindHelp() {
    std::string help;
    std::size_t lineLength = 0;
    for (const std::string_view name : TransitionKindNames()) {
        if (lineLength + name.size() > 48) {
            help += ",\n" + std::string(30, ' ');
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
