#include "cli/time_argument.h"

#include <optional>
#include <string_view>
#include <vector>

#include "cli/subcommand.h"

namespace rw::cli {
namespace {

constexpr std::int64_t kUnitsPerSecond = 10'000'000;
constexpr std::int64_t kLimitSeconds = kTimeArgumentHours * 3600;
// Digits beyond this many make any field out of range; fewer keep the sums
// below in 64 bits (10^12 hours is 3.6 x 10^15 seconds).
constexpr std::size_t kMaxFieldDigits = 12;

[[noreturn]] void NotATime(const std::string& text) {
    throw UsageError("'" + text + "' is not a time like 0:01:02.50");
}

[[noreturn]] void OutOfRange(const std::string& text) {
    throw UsageError("'" + text + "' is out of range: times stay below " +
                     std::to_string(kTimeArgumentHours) + ":00:00");
}

// A run of decimal digits, none other; none for anything else.
std::optional<std::int64_t> Digits(std::string_view digits, const std::string& text) {
    if (digits.empty()) {
        return std::nullopt;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    if (digits.size() > kMaxFieldDigits) {
        OutOfRange(text);
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::int64_t ParseTimeArgument(const std::string& text) {
    if (text.find_first_of("+-") != std::string::npos) {
        throw UsageError("'" + text +
                         "' is not a time: times count from the start of the video and take no "
                         "sign");
    }
    std::string_view rest(text);
    std::int64_t fraction = 0;
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
        const std::string_view digits = rest.substr(dot + 1);
        if (digits.size() > 7) {
            NotATime(text);
        }
        const std::optional<std::int64_t> value = Digits(digits, text);
        if (!value) {
            NotATime(text);
        }
        fraction = *value;
        for (std::size_t i = digits.size(); i < 7; ++i) {
            fraction *= 10;
        }
        rest = rest.substr(0, dot);
    }
    std::vector<std::int64_t> fields;
    while (true) {
        const auto colon = rest.find(':');
        const std::optional<std::int64_t> field = Digits(rest.substr(0, colon), text);
        if (!field) {
            NotATime(text);
        }
        fields.push_back(*field);
        if (colon == std::string_view::npos) {
            break;
        }
        rest = rest.substr(colon + 1);
    }
    if (fields.size() > 3) {
        NotATime(text);
    }
    // Minutes and seconds after a larger field stay below 60.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] >= 60) {
            NotATime(text);
        }
    }
    // The first field has at most 12 digits, so the sum fits before it is checked.
    std::int64_t seconds = 0;
    for (const std::int64_t field : fields) {
        seconds = seconds * 60 + field;
    }
    if (seconds >= kLimitSeconds) {
        OutOfRange(text);
    }
    return seconds * kUnitsPerSecond + fraction;
}

}  // namespace rw::cli
