#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "core/codecs/output_format.h"
#include "core/codecs/save_params.h"
#include "core/image/rgb.h"

namespace rw::cli {

// The resolution written when --dpi is not given.
inline constexpr int kDefaultOutputDpi = 100;

// The options that set how a picture is written: --dpi and one option per
// parameter of the image writers, named as the writers' parameter table names
// them; the shared group of every subcommand that writes pictures. A
// subcommand's own option of one of these names goes before them.
const OptionTable& OutputOptionTable();

// The output options given. Which of them apply depends on the output's
// format, which the command line may give after them, so they are kept as
// given and resolved later.
class OutputOptions {
public:
    OutputOptions() = default;
    // Those of `parsed` that OutputOptionTable() gave.
    explicit OutputOptions(const ParsedOptions& parsed);

    // When args[i] is an output option, consumes it and its value (advancing i
    // past the value) and returns true. Throws UsageError for a missing value.
    bool take(const std::vector<std::string>& args, std::size_t& i);

    // The format's starting values with the options applied in the order
    // given. Throws UsageError naming the option for one that the format does
    // not have or a value it does not accept.
    SaveParams paramsFor(OutputFormat format) const;

    int dpi() const { return dpi_; }

private:
    void add(const OptionDefinition& definition, const std::string& value);

    std::vector<std::pair<std::string, std::string>> given_;  // option, value
    int dpi_ = kDefaultOutputDpi;
};

// The format the extension of an output path names. Throws UsageError listing
// the extensions for any other.
OutputFormat OutputFormatOfOption(const std::string& output);

// "#RRGGBB" or "R,G,B" with each part 0 to 255.
std::optional<Rgb> ParseColourArgument(std::string_view text);
// The colour `option` was given; throws UsageError naming the option for anything else.
Rgb ColourOptionValue(const std::string& option, const std::string& text);

// The help for the output options, one block per format.
std::string OutputOptionsHelp();

}  // namespace rw::cli
