#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/rgb.h"

namespace rw::cli {

// How an option's value is read when the option is met on the command line.
// A value that is refused there throws UsageError
// "<option> <what it takes>, not '<value>'".
enum class OptionValue : std::uint8_t {
    None,         // a switch: no value follows
    Text,         // any text; the subcommand reads it when it needs it
    WholeNumber,  // a whole number from minimum to maximum
    Choice,       // one of choices
    Colour,       // #RRGGBB or R,G,B
    Checked,      // any text check accepts; check throws UsageError for the rest
};

// One option of a subcommand: how it is spelled and read, and its line in the
// subcommand's help.
struct OptionDefinition {
    std::string name{};       // "--fps", "-o"
    std::string valueName{};  // "N" in "--fps N"; empty for a switch
    OptionValue kind = OptionValue::Text;
    int minimum = 0;  // WholeNumber
    int maximum = 0;
    // WholeNumber: what the refusal says the option takes before the range.
    std::string numberWords = "a whole number";
    std::vector<std::string> choices{};  // Choice
    // Choice: what comes before the list in a refusal; empty for "is one of"
    // ("is" before a list of two: "is h or v").
    std::string choiceWords{};
    std::function<void(const std::string&)> check{};  // Checked
    // The description in the help, lines after the first starting at the
    // description column; empty for an option the help describes in its prose.
    std::string help{};
};

using OptionTable = std::vector<OptionDefinition>;

// Where the descriptions in a subcommand's option list start.
inline constexpr std::size_t kOptionHelpColumn = 30;

// The help line "  NAME VALUE    description" with the description at
// `column` (on a line of its own when the usage reaches it), further lines
// of the description indented to it; ends with a newline.
std::string OptionHelpLine(const std::string& usage, std::string_view help,
                           std::size_t column = kOptionHelpColumn);

// The help lines of the options of `table` that have a description, in order.
std::string OptionsHelp(const OptionTable& table, std::size_t column = kOptionHelpColumn);

// The option of `table` spelled `name`; null when there is none.
const OptionDefinition* FindOption(const OptionTable& table, std::string_view name);

// The value of the option args[i] (empty for a switch), read as its definition says;
// moves i onto the value. Throws UsageError "missing value after <option>"
// when the option is the last argument, and the definition's refusal.
std::string TakeOptionValue(const OptionDefinition& definition,
                            const std::vector<std::string>& args, std::size_t& i);

// A subcommand's arguments sorted into options and operands.
class ParsedOptions {
public:
    struct Given {
        const OptionTable* table;  // the table the option was found in
        const OptionDefinition* definition;
        std::string value;  // empty for a switch
    };

    // The options in the order given, each time it was given.
    const std::vector<Given>& given() const { return given_; }
    // The arguments that are not options, in order.
    const std::vector<std::string>& operands() const { return operands_; }

    bool has(std::string_view name) const;
    // The value given last for the option, or none.
    std::optional<std::string> text(std::string_view name) const;
    // The value given last; throws UsageError "missing <option> <VALUE>" when
    // the option was not given.
    std::string required(std::string_view name) const;
    // The values given last of WholeNumber, Choice (its index) and Colour
    // options, or `otherwise`.
    int number(std::string_view name, int otherwise) const;
    std::size_t choice(std::string_view name, std::size_t otherwise) const;
    Rgb colour(std::string_view name, Rgb otherwise) const;

private:
    friend ParsedOptions ParseOptions(const std::vector<std::string>&,
                                      const std::vector<const OptionTable*>&, std::size_t);
    const Given* last(std::string_view name) const;

    std::vector<const OptionTable*> tables_;
    std::vector<Given> given_;
    std::vector<std::string> operands_;
};

inline constexpr std::size_t kAnyNumberOfOperands = std::numeric_limits<std::size_t>::max();

// Reads `args` with the options of `tables`, the first table naming an option
// giving its definition; options and operands may come in any order, an option's
// value is the argument after it whatever it looks like, and an option given
// again adds a value. Throws UsageError "unknown option '<arg>'" for any
// other argument starting with '-' ("-" alone is an operand, the usual name
// of standard input, when the subcommand takes operands), "unexpected
// argument '<arg>'" for an operand beyond `maxOperands`, and the refusals of
// the values, all in the order of the arguments.
ParsedOptions ParseOptions(const std::vector<std::string>& args,
                           const std::vector<const OptionTable*>& tables, std::size_t maxOperands);

}  // namespace rw::cli
