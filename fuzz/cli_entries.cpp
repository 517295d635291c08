// The command line's parsing of times and output options.

#include <string>
#include <vector>

#include "cli/format_options.h"
#include "cli/subcommand.h"
#include "cli/time_argument.h"
#include "core/base/error.h"
#include "fuzz_support.h"

namespace rw::fuzz {

// Splits the bytes on newlines into arguments; input with no newline gives one argument, and
// "a\nb\n" gives "a", "b" and an empty last one.
void FuzzTime(Bytes data) {
    // Each line is an argument; the first is also read as a time.
    std::vector<std::string> args(1);
    for (const std::uint8_t byte : data) {
        if (byte == '\n') {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(byte));
        }
    }
    try {
        // A UsageError here is accepted as a refusal; a parsed time must lie below
        // kTimeArgumentHours hours counted at ten million units per second.
        const std::int64_t time = cli::ParseTimeArgument(args.front());
        Require(time >= 0 && time < cli::kTimeArgumentHours * 3600 * 10'000'000,
                "a time outside [0, " + std::to_string(cli::kTimeArgumentHours) + " h)");
    } catch (const cli::UsageError&) {
    }

    cli::OutputOptions options;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            // Arguments that take() does not accept are tried as a colour and as a format option.
            // A refused colour ends the entry through the outer catch, while a refused format is
            // ignored.
            if (!options.take(args, i)) {
                cli::ParseColourArgument(args[i]);
                try {
                    cli::OutputFormatOfOption(args[i]);
                } catch (const cli::UsageError&) {
                }
            }
        }
    } catch (const cli::UsageError&) {
        return;
    }
    // Reached only when every argument parsed, so the resolution checked is the one the options
    // ended with.
    Require(options.dpi() > 0, "a resolution of " + std::to_string(options.dpi()));
    // Every format from 0 through PDF is tried, with both usage and general errors accepted as
    // refusals.
    for (int format = 0; format <= static_cast<int>(OutputFormat::PDF); ++format) {
        try {
            options.paramsFor(static_cast<OutputFormat>(format));
        } catch (const cli::UsageError&) {
        } catch (const Error&) {
        }
    }
}

}  // namespace rw::fuzz
