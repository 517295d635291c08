#include "cli/options.h"

#include <algorithm>
#include <stdexcept>

#include "cli/format_options.h"
#include "cli/subcommand.h"
#include "core/base/whole_number.h"

namespace rw::cli {
namespace {

// "a, b, c", or "a or b" for two.
std::string ChoiceList(const std::vector<std::string>& choices) {
    if (choices.size() == 2) {
        return choices[0] + " or " + choices[1];
    }
    std::string list;
    for (const std::string& choice : choices) {
        list += (list.empty() ? "" : ", ") + choice;
    }
    return list;
}

[[noreturn]] void Refuse(const OptionSpec& spec, const std::string& takes,
                         const std::string& value) {
    throw UsageError(spec.name + " " + takes + ", not '" + value + "'");
}

void CheckValue(const OptionSpec& spec, const std::string& value) {
    switch (spec.kind) {
        case OptionValue::None:
        case OptionValue::Text:
            return;
        case OptionValue::WholeNumber: {
            const std::optional<int> number = ParseWholeNumber(value);
            if (!number || *number < spec.minimum || *number > spec.maximum) {
                Refuse(spec,
                       "takes " + spec.numberWords + " from " + std::to_string(spec.minimum) +
                           " to " + std::to_string(spec.maximum),
                       value);
            }
            return;
        }
        case OptionValue::Choice:
            if (std::find(spec.choices.begin(), spec.choices.end(), value) == spec.choices.end()) {
                const std::string words = !spec.choiceWords.empty()  ? spec.choiceWords
                                          : spec.choices.size() == 2 ? "is"
                                                                     : "is one of";
                Refuse(spec, words + " " + ChoiceList(spec.choices), value);
            }
            return;
        case OptionValue::Colour:
            ColourOptionValue(spec.name, value);
            return;
        case OptionValue::Checked:
            spec.check(value);
            return;
    }
}

}  // namespace

std::string OptionHelpLine(const std::string& usage, std::string_view help, std::size_t column) {
    std::string line = usage;
    if (usage.size() < column - 1) {
        line += std::string(column - usage.size(), ' ');
    } else {
        line += '\n' + std::string(column, ' ');
    }
    for (const char c : help) {
        line += c;
        if (c == '\n') {
            line += std::string(column, ' ');
        }
    }
    return line + '\n';
}

std::string OptionsHelp(const OptionTable& table, std::size_t column) {
    std::string help;
    for (const OptionSpec& spec : table) {
        if (!spec.help.empty()) {
            const std::string usage =
                "  " + spec.name + (spec.valueName.empty() ? "" : " " + spec.valueName);
            help += OptionHelpLine(usage, spec.help, column);
        }
    }
    return help;
}

const OptionSpec* FindOption(const OptionTable& table, std::string_view name) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const OptionSpec& spec) { return spec.name == name; });
    return found == table.end() ? nullptr : &*found;
}

std::string TakeOptionValue(const OptionSpec& spec, const std::vector<std::string>& args,
                            std::size_t& i) {
    if (spec.kind == OptionValue::None) {
        return {};
    }
    if (i + 1 >= args.size()) {
        throw UsageError("missing value after " + args[i]);
    }
    std::string value = args[++i];
    CheckValue(spec, value);
    return value;
}

const ParsedOptions::Given* ParsedOptions::last(std::string_view name) const {
    const auto found = std::find_if(given_.rbegin(), given_.rend(),
                                    [&](const Given& given) { return given.spec->name == name; });
    return found == given_.rend() ? nullptr : &*found;
}

bool ParsedOptions::has(std::string_view name) const {
    return last(name) != nullptr;
}

std::optional<std::string> ParsedOptions::text(std::string_view name) const {
    const Given* given = last(name);
    return given ? std::optional<std::string>(given->value) : std::nullopt;
}

std::string ParsedOptions::required(std::string_view name) const {
    const Given* given = last(name);
    if (given == nullptr) {
        for (const OptionTable* table : tables_) {
            if (const OptionSpec* spec = FindOption(*table, name)) {
                throw UsageError("missing " + spec->name + " " + spec->valueName);
            }
        }
        throw std::logic_error("no option " + std::string(name));
    }
    return given->value;
}

int ParsedOptions::number(std::string_view name, int otherwise) const {
    const Given* given = last(name);
    return given ? *ParseWholeNumber(given->value) : otherwise;
}

std::size_t ParsedOptions::choice(std::string_view name, std::size_t otherwise) const {
    const Given* given = last(name);
    if (given == nullptr) {
        return otherwise;
    }
    const std::vector<std::string>& choices = given->spec->choices;
    return static_cast<std::size_t>(std::find(choices.begin(), choices.end(), given->value) -
                                    choices.begin());
}

Rgb ParsedOptions::colour(std::string_view name, Rgb otherwise) const {
    const Given* given = last(name);
    return given ? *ParseColourArgument(given->value) : otherwise;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args,
                           const std::vector<const OptionTable*>& tables, std::size_t maxOperands) {
    ParsedOptions parsed;
    parsed.tables_ = tables;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionSpec* spec = nullptr;
        const OptionTable* table = nullptr;
        for (const OptionTable* candidate : tables) {
            if ((spec = FindOption(*candidate, arg)) != nullptr) {
                table = candidate;
                break;
            }
        }
        if (spec != nullptr) {
            std::string value = TakeOptionValue(*spec, args, i);
            parsed.given_.push_back({table, spec, std::move(value)});
        } else if (arg.starts_with('-') && (arg != "-" || maxOperands == 0)) {
            throw UsageError("unknown option '" + arg + "'");
        } else if (parsed.operands_.size() < maxOperands) {
            parsed.operands_.push_back(arg);
        } else {
            throw UsageError("unexpected argument '" + arg + "'");
        }
    }
    return parsed;
}

}  // namespace rw::cli
