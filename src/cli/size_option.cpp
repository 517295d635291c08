/*
 * Parses --size values of the form WIDTHxHEIGHT. SizeOption builds a Checked definition whose
 * check parses and discards the result, so a bad size is refused while the arguments are read.
 * GivenSize parses the last given value again and expects the same maxSide.
 */
#include "cli/size_option.h"

#include <string_view>

#include "cli/subcommand.h"
#include "core/base/whole_number.h"

namespace rw::cli {

SideLengths SizeOptionValue(const std::string& text, int maxSide) {
    const std::size_t x = text.find_first_of("xX");
    const auto side = [&](std::string_view part) {
        const std::optional<int> value = ParseWholeNumber(part);
        // Without an x both sides fail here with one message quoting the whole text. For
        // "640x480", x is 3, so the width is "640" and the height is "480".
        if (x == std::string::npos || !value || *value < 1 || *value > maxSide) {
            throw UsageError("--size takes WIDTHxHEIGHT, each from 1 to " +
                             std::to_string(maxSide) + ", not '" + text + "'");
        }
        return *value;
    };
    return {side(std::string_view(text).substr(0, x)),
            side(x == std::string::npos ? "" : std::string_view(text).substr(x + 1))};
}

OptionDefinition SizeOption(int maxSide, std::string help) {
    return {.name = "--size",
            .valueName = "WxH",
            .kind = OptionValue::Checked,
            .check = [maxSide](const std::string& text) { SizeOptionValue(text, maxSide); },
            .help = std::move(help)};
}

std::optional<SideLengths> GivenSize(const ParsedOptions& parsed, int maxSide) {
    const std::optional<std::string> size = parsed.text("--size");
    return size ? std::optional<SideLengths>(SizeOptionValue(*size, maxSide)) : std::nullopt;
}

}  // namespace rw::cli
