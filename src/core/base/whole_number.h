#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace rw {

// The whole text as a decimal int (an optional leading minus), nullopt for
// anything else: empty text, other characters, a number out of range.
inline std::optional<int> ParseWholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace rw
