#include "cli/time_argument.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace rw::cli {
namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;
// Far beyond any video, small enough that the sums below cannot overflow.
constexpr std::int64_t kMaxField = 1'000'000'000;

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxField) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> ParseTimeArgument(const std::string& text) {
    std::string_view rest(text);
    std::int64_t fraction = 0;
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
        const std::string_view digits = rest.substr(dot + 1);
        if (digits.empty() || digits.size() > 7 || !wholeNumber(digits)) {
            return std::nullopt;
        }
        fraction = *wholeNumber(digits);
        for (std::size_t i = digits.size(); i < 7; ++i) {
            fraction *= 10;
        }
        rest = rest.substr(0, dot);
    }
    std::vector<std::int64_t> fields;
    while (true) {
        const auto colon = rest.find(':');
        const auto field = wholeNumber(rest.substr(0, colon));
        if (!field) {
            return std::nullopt;
        }
        fields.push_back(*field);
        if (colon == std::string_view::npos) {
            break;
        }
        rest = rest.substr(colon + 1);
    }
    if (fields.size() > 3) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Minutes and seconds after a larger field stay below 60.
        if (i > 0 && fields[i] >= 60) {
            return std::nullopt;
        }
        seconds = seconds * 60 + fields[i];
    }
    return seconds * kUnitsPerSecond + fraction;
}

}  // namespace rw::cli
