/*
 * Builds the output options shared by the picture-writing subcommands and turns them into writer
 * settings. OutputOptionTable lists --dpi plus one entry per distinct writer parameter name, and
 * takes any text for the parameter entries. OutputOptions collects the given names and values in
 * order, either from ParsedOptions or one at a time through take. paramsFor checks them against a
 * format only once that format is known, starting from its writer defaults. The help prints the
 * table's general part, then one block per format that has parameters, with each parameter's
 * default.
 */
#include "cli/format_options.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "cli/subcommand.h"
#include "core/base/whole_number.h"
#include "core/codecs/format_parameters.h"
#include "core/codecs/output_writer.h"
#include "core/image/resolution.h"

namespace rw::cli {
namespace {

// Where the descriptions of the options start.
constexpr std::size_t kHelpColumn = 28;

std::string FormatName(OutputFormat format) {
    return std::string(DescribeOutputFormat(format).listText);
}

// Joins the choices' option names with ", " for error messages, so choices a, b and c give "a, b,
// c".
std::string ChoiceList(const FormatParameter& parameter) {
    std::string list;
    for (const ParameterChoice& choice : parameter.choices) {
        list += (list.empty() ? "" : ", ") + std::string(choice.option);
    }
    return list;
}

// The value shown after an option's name in help, with a leading space so it can be appended
// directly, and empty for a switch. A choice lists its names joined by "|", so choices fast and
// small give " fast|small".
std::string ValueHint(const FormatParameter& parameter) {
    switch (parameter.kind) {
        case ParameterKind::Number:
            return " N";
        case ParameterKind::Switch:
            return "";
        case ParameterKind::Choice: {
            std::string hint;
            for (const ParameterChoice& choice : parameter.choices) {
                hint += (hint.empty() ? " " : "|") + std::string(choice.option);
            }
            return hint;
        }
        case ParameterKind::Colour:
            return " COLOR";
        case ParameterKind::Text:
            return " TEXT";
    }
    return "";
}

// The value the option has when it is not given.
std::string DefaultText(const FormatParameter& parameter) {
    // Text and switch options have no default worth showing, so returning empty leaves the
    // "(default ...)" suffix out of their help.
    if (parameter.kind == ParameterKind::Text || parameter.kind == ParameterKind::Switch) {
        return "";
    }
    // Reads the parameter's field out of the format's writer defaults, the same starting values
    // paramsFor uses.
    const int value = parameter.get(WriterDefaults(parameter.format));
    switch (parameter.kind) {
        case ParameterKind::Number:
            return std::to_string(value);
        case ParameterKind::Choice:
            // A choice is stored as its index into choices, so the default index maps back to the
            // name typed on the command line.
            return std::string(parameter.choices[static_cast<std::size_t>(value)].option);
        case ParameterKind::Colour: {
            char text[8];
            // Colours are stored packed as 0xRRGGBB (see Apply) and printed as six upper-case hex
            // digits, so 0xFF8000 gives "#FF8000".
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(value));
            return text;
        }
        case ParameterKind::Switch:
        case ParameterKind::Text:
            break;
    }
    return "";
}

// Validates one given value against the parameter's kind and stores it into params through the
// parameter's setter. Each failure throws UsageError naming the option and the bad value.
void Apply(const FormatParameter& parameter, OutputFormat format, const std::string& value,
           SaveParams& params) {
    const std::string option = "--" + std::string(parameter.option);
    switch (parameter.kind) {
        case ParameterKind::Number: {
            const std::optional<int> number = ParseWholeNumber(value);
            // The range is inclusive at both ends.
            if (!number || *number < parameter.minimum || *number > parameter.maximum) {
                throw UsageError(option + " takes a whole number from " +
                                 std::to_string(parameter.minimum) + " to " +
                                 std::to_string(parameter.maximum) + ", not '" + value + "'");
            }
            parameter.set(params, *number);
            return;
        }
        case ParameterKind::Switch:
            // A switch takes no value, and giving it sets the stored value to 1.
            parameter.set(params, 1);
            return;
        case ParameterKind::Choice:
            // Matching is exact and case-sensitive. The stored value is the position of the
            // matching choice, the same encoding DefaultText reads back.
            for (std::size_t i = 0; i < parameter.choices.size(); ++i) {
                if (parameter.choices[i].option == value) {
                    parameter.set(params, static_cast<int>(i));
                    return;
                }
            }
            throw UsageError(option + " for " + FormatName(format) + " files is one of " +
                             ChoiceList(parameter) + ", not '" + value + "'");
        case ParameterKind::Colour: {
            const Rgb colour = ColourOptionValue(option, value);
            // Packs red, green and blue into 0xRRGGBB, so 255,128,0 becomes 0xFF8000.
            parameter.set(params, (colour.red << 16) | (colour.green << 8) | colour.blue);
            return;
        }
        case ParameterKind::Text:
            parameter.setText(params, value);
            return;
    }
}

}  // namespace

const OptionTable& OutputOptionTable() {
    // The lambda builds the table once, on the first call. The address of this single table is
    // what the OutputOptions constructor compares against to pick out output options.
    static const OptionTable table = [] {
        OptionTable options{{.name = "--dpi",
                             .valueName = "N",
                             .kind = OptionValue::WholeNumber,
                             .minimum = kMinDpi,
                             .maximum = kMaxDpi,
                             .help = "resolution in dots per inch, " + std::to_string(kMinDpi) +
                                     " to " + std::to_string(kMaxDpi) + " (default " +
                                     std::to_string(kDefaultOutputDpi) + ")"}};
        for (const FormatParameter& parameter : FormatParameters()) {
            const std::string name = "--" + std::string(parameter.option);
            // Several formats can share a parameter name, and only the first one seen adds the
            // entry, so its value hint is the one the table shows.
            if (FindOption(options, name) == nullptr) {
                // Checked against the output's format once that is known.
                // The parameters' help goes by format: OutputOptionsHelp.
                const std::string hint = ValueHint(parameter);
                // The value name drops the leading space ValueHint adds, so " N" becomes "N".
                // Every non-switch parameter takes plain text here, because its range or choices
                // depend on the output's format and paramsFor checks them.
                options.push_back({.name = name,
                                   .valueName = hint.empty() ? hint : hint.substr(1),
                                   .kind = parameter.kind == ParameterKind::Switch
                                               ? OptionValue::None
                                               : OptionValue::Text});
            }
        }
        return options;
    }();
    return table;
}

OutputOptions::OutputOptions(const ParsedOptions& parsed) {
    for (const ParsedOptions::Given& given : parsed.given()) {
        // Compares table addresses, so only options defined by OutputOptionTable are taken, not
        // same-named options of the subcommand's own tables.
        if (given.table == &OutputOptionTable()) {
            add(*given.definition, given.value);
        }
    }
}

bool OutputOptions::take(const std::vector<std::string>& args, std::size_t& i) {
    // Returns false without touching i for anything not in the table, so the caller can try its
    // own options.
    const OptionDefinition* definition = FindOption(OutputOptionTable(), args[i]);
    if (definition == nullptr) {
        return false;
    }
    const std::string value = TakeOptionValue(*definition, args, i);
    add(*definition, value);
    return true;
}

void OutputOptions::add(const OptionDefinition& definition, const std::string& value) {
    // --dpi applies to every format, so it is kept as a number instead of being queued for
    // paramsFor.
    if (definition.name == "--dpi") {
        dpi_ = *ParseWholeNumber(value);
    } else {
        // Stores the name without its leading "--" so that it matches the parameter table's option
        // names in FindParameter.
        given_.emplace_back(definition.name.substr(2), value);
    }
}

SaveParams OutputOptions::paramsFor(OutputFormat format) const {
    SaveParams params = WriterDefaults(format);
    // Options are applied in the order given, so a repeated option's last value wins. The first
    // option the format lacks stops the whole call with an error.
    for (const auto& [option, value] : given_) {
        const FormatParameter* parameter = FindParameter(format, option);
        if (parameter == nullptr) {
            throw UsageError("--" + option + " does not apply to " + FormatName(format) + " files");
        }
        Apply(*parameter, format, value, params);
    }
    return params;
}

OutputFormat OutputFormatOfOption(const std::string& output) {
    if (const std::optional<OutputFormat> format = OutputFormatOfPath(output)) {
        return *format;
    }
    std::string list;
    // Lists every format's extension as "a, b or c": the first gets no separator, the last gets "
    // or " and the rest get ", ".
    for (int f = 0; f < kOutputFormatCount; ++f) {
        list += std::string(f == 0                        ? ""
                            : f + 1 == kOutputFormatCount ? " or "
                                                          : ", ") +
                std::string(DescribeOutputFormat(static_cast<OutputFormat>(f)).extension);
    }
    throw UsageError("the output must end in " + list);
}

Rgb ColourOptionValue(const std::string& option, const std::string& text) {
    const std::optional<Rgb> colour = ParseColourArgument(text);
    if (!colour) {
        throw UsageError(option + " takes a colour as #RRGGBB or R,G,B, not '" + text + "'");
    }
    return *colour;
}

std::optional<Rgb> ParseColourArgument(std::string_view text) {
    // The hex form must be exactly seven characters, and from_chars must consume all six digits,
    // so "#12345G" fails.
    if (text.size() == 7 && text[0] == '#') {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
        if (error != std::errc{} || end != text.data() + 7) {
            return std::nullopt;
        }
        // Each cast keeps the low eight bits of the shifted value, so "#FF8000" gives 0xFF8000
        // with red 0xFF, green 0x80 and blue 0x00.
        return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                   static_cast<std::uint8_t>(value)};
    }
    int parts[3];
    // Reads three comma-separated parts, the last running to the end of the text. "10,20,30" gives
    // "10", "20" and "30". "10,20" fails at the second find because no comma is left.
    for (int k = 0; k < 3; ++k) {
        const std::size_t comma = k < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<int> part = ParseWholeNumber(text.substr(0, comma));
        if (!part || *part < 0 || *part > 255) {
            return std::nullopt;
        }
        parts[k] = *part;
        // Skips past the comma after each of the first two parts. For the third part, comma equals
        // the remaining size, so the text ends empty.
        text.remove_prefix(k < 2 ? comma + 1 : comma);
    }
    return Rgb{static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
               static_cast<std::uint8_t>(parts[2])};
}

std::string OutputOptionsHelp() {
    std::ostringstream help;
    help << "Output options (the output's extension names the format):\n"
         << OptionsHelp(OutputOptionTable(), kHelpColumn);
    for (int f = 0; f < kOutputFormatCount; ++f) {
        const auto format = static_cast<OutputFormat>(f);
        const std::vector<const FormatParameter*> parameters = ParametersOf(format);
        // A format without any writer parameters gets no block of its own.
        if (parameters.empty()) {
            continue;
        }
        help << FormatName(format) << " (" << DescribeOutputFormat(format).extension << "):\n";
        for (const FormatParameter* parameter : parameters) {
            // Empty for text and switch parameters, in which case no "(default ...)" is appended.
            const std::string byDefault = DefaultText(*parameter);
            help << OptionHelpLine("  --" + std::string(parameter->option) + ValueHint(*parameter),
                                   std::string(parameter->help) +
                                       (byDefault.empty() ? "" : " (default " + byDefault + ")"),
                                   kHelpColumn);
        }
    }
    return help.str();
}

}  // namespace rw::cli
