/*
 * Reads a subcommand's arguments against tables of option definitions, answers questions about
 * what was given, and builds the options part of the help. ParseOptions walks the arguments once
 * and looks each one up in the tables in order. TakeOptionValue takes and checks each value
 * through CheckValue, so every refusal is thrown during that walk. ParsedOptions keeps pointers to
 * the definitions it matched, so the tables must outlive it. Its typed getters read the last value
 * given for a name without checking it again.
 */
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
    // With exactly two choices the list reads "h or v". Otherwise the choices are joined with ",
    // ", so three give "a, b, c", one gives just that choice, and none gives an empty string.
    if (choices.size() == 2) {
        return choices[0] + " or " + choices[1];
    }
    std::string list;
    for (const std::string& choice : choices) {
        list += (list.empty() ? "" : ", ") + choice;
    }
    return list;
}

// Every refusal has the same shape: an option --n with range 1 to 9 and value "abc" gives "--n
// takes a whole number from 1 to 9, not 'abc'".
[[noreturn]] void Refuse(const OptionDefinition& definition, const std::string& takes,
                         const std::string& value) {
    throw UsageError(definition.name + " " + takes + ", not '" + value + "'");
}

void CheckValue(const OptionDefinition& definition, const std::string& value) {
    switch (definition.kind) {
        case OptionValue::None:
        case OptionValue::Text:
            return;
        case OptionValue::WholeNumber: {
            const std::optional<int> number = ParseWholeNumber(value);
            // A value that is not a whole number and one outside the inclusive range get the same
            // refusal, which names the range either way.
            if (!number || *number < definition.minimum || *number > definition.maximum) {
                Refuse(definition,
                       "takes " + definition.numberWords + " from " +
                           std::to_string(definition.minimum) + " to " +
                           std::to_string(definition.maximum),
                       value);
            }
            return;
        }
        case OptionValue::Choice:
            if (std::find(definition.choices.begin(), definition.choices.end(), value) ==
                definition.choices.end()) {
                // choiceWords wins when it is set. Otherwise two choices read "is h or v" and more
                // read "is one of a, b, c".
                const std::string words = !definition.choiceWords.empty()  ? definition.choiceWords
                                          : definition.choices.size() == 2 ? "is"
                                                                           : "is one of";
                Refuse(definition, words + " " + ChoiceList(definition.choices), value);
            }
            return;
        case OptionValue::Colour:
            ColourOptionValue(definition.name, value);
            return;
        case OptionValue::Checked:
            definition.check(value);
            return;
    }
}

}  // namespace

std::string OptionHelpLine(const std::string& usage, std::string_view help, std::size_t column) {
    std::string line = usage;
    // A usage shorter than column - 1 is padded out to the column, which always leaves at least
    // two spaces. For example, "  --fps N" (9 characters) at column 30 gets 21 spaces. A longer
    // usage puts the description on the next line, indented by column spaces.
    if (usage.size() < column - 1) {
        line += std::string(column - usage.size(), ' ');
    } else {
        line += '\n' + std::string(column, ' ');
    }
    for (const char c : help) {
        line += c;
        // Column spaces follow each newline in the description, so continuation lines line up
        // under the first. The final newline is appended after the loop.
        if (c == '\n') {
            line += std::string(column, ' ');
        }
    }
    return line + '\n';
}

std::string OptionsHelp(const OptionTable& table, std::size_t column) {
    std::string help;
    for (const OptionDefinition& definition : table) {
        if (!definition.help.empty()) {
            const std::string usage =
                "  " + definition.name +
                (definition.valueName.empty() ? "" : " " + definition.valueName);
            help += OptionHelpLine(usage, definition.help, column);
        }
    }
    return help;
}

const OptionDefinition* FindOption(const OptionTable& table, std::string_view name) {
    const auto found =
        std::find_if(table.begin(), table.end(),
                     [&](const OptionDefinition& definition) { return definition.name == name; });
    return found == table.end() ? nullptr : &*found;
}

std::string TakeOptionValue(const OptionDefinition& definition,
                            const std::vector<std::string>& args, std::size_t& i) {
    if (definition.kind == OptionValue::None) {
        return {};
    }
    // The value is whatever argument follows, even one starting with '-', so "--name -x" takes
    // "-x" as its value.
    if (i + 1 >= args.size()) {
        throw UsageError("missing value after " + args[i]);
    }
    std::string value = args[++i];
    CheckValue(definition, value);
    return value;
}

const ParsedOptions::Given* ParsedOptions::last(std::string_view name) const {
    const auto found = std::find_if(given_.rbegin(), given_.rend(), [&](const Given& given) {
        return given.definition->name == name;
    });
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
        // When the option was not given, the tables tell apart two cases: an option the subcommand
        // knows is a usage error naming its value, and a name that no table has is a programming
        // error.
        for (const OptionTable* table : tables_) {
            if (const OptionDefinition* definition = FindOption(*table, name)) {
                throw UsageError("missing " + definition->name + " " + definition->valueName);
            }
        }
        throw std::logic_error("no option " + std::string(name));
    }
    return given->value;
}

int ParsedOptions::number(std::string_view name, int otherwise) const {
    const Given* given = last(name);
    // This dereferences without a test, so it is meant for WholeNumber options, whose value
    // CheckValue already parsed successfully during ParseOptions.
    return given ? *ParseWholeNumber(given->value) : otherwise;
}

std::size_t ParsedOptions::choice(std::string_view name, std::size_t otherwise) const {
    const Given* given = last(name);
    if (given == nullptr) {
        return otherwise;
    }
    const std::vector<std::string>& choices = given->definition->choices;
    // Returns the index of the value in the definition's choices, which CheckValue found there at
    // parse time. For example, "mpeg4" among msvideo1, mjpeg, mpeg4 gives 2.
    return static_cast<std::size_t>(std::find(choices.begin(), choices.end(), given->value) -
                                    choices.begin());
}

Rgb ParsedOptions::colour(std::string_view name, Rgb otherwise) const {
    const Given* given = last(name);
    // Like number, this dereferences the parsed colour, so it is meant only for Colour options,
    // whose value was checked when it was read.
    return given ? *ParseColourArgument(given->value) : otherwise;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args,
                           const std::vector<const OptionTable*>& tables, std::size_t maxOperands) {
    ParsedOptions parsed;
    parsed.tables_ = tables;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionDefinition* definition = nullptr;
        const OptionTable* table = nullptr;
        // The first table that knows the spelling supplies the definition, so an earlier table
        // overrides a later one.
        for (const OptionTable* candidate : tables) {
            if ((definition = FindOption(*candidate, arg)) != nullptr) {
                table = candidate;
                break;
            }
        }
        if (definition != nullptr) {
            std::string value = TakeOptionValue(*definition, args, i);
            parsed.given_.push_back({table, definition, std::move(value)});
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
