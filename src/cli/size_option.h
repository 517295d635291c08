#pragma once

#include <optional>
#include <string>
#include <utility>

#include "cli/options.h"

namespace rw::cli {

// A width and a height.
using SideLengths = std::pair<int, int>;

// The value of --size: WIDTHxHEIGHT (or WIDTHXHEIGHT), each side from 1 to
// maxSide. Throws UsageError otherwise.
SideLengths SizeOptionValue(const std::string& text, int maxSide);

// --size WxH with sides up to maxSide, read where it is met.
OptionDefinition SizeOption(int maxSide, std::string help = {});

// The --size given last, if any.
std::optional<SideLengths> GivenSize(const ParsedOptions& parsed, int maxSide);

}  // namespace rw::cli
