/*
 * Builds the capture window's texts and sizes: Qt date and time formats made fit for file names,
 * the stamp drawn on stills, capture names, still file paths and the window layout. Both format
 * helpers walk the string once and flip a quoted flag at each apostrophe, so quoted literal text
 * passes through untouched.
 */
#include "core/rules/capture_texts.h"

#include <algorithm>
#include <cctype>

namespace rw {

std::string WithDotSeparators(std::string_view format) {
    std::string result(format);
    bool quoted = false;
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && byte < 0x80 && std::ispunct(byte) != 0) {
            c = '.';
        }
    }
    return result;
}

std::string WithoutTimeZone(std::string_view format) {
    std::string result;
    bool quoted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == 't') {
            while (!result.empty() && result.back() == ' ') {
                result.pop_back();
            }
            continue;
        }
        result += c;
    }
    const std::size_t first = result.find_first_not_of(' ');
    // Blanks left at the front are stripped too: "t HH" gives " HH" and then "HH". A result made
    // only of blanks gives an empty string.
    return first == std::string::npos ? std::string() : result.substr(first);
}

std::string StampText(std::string_view dateText, std::string_view timeText, bool addDate,
                      bool addTime) {
    if (addDate && addTime) {
        return std::string(dateText) + " " + std::string(timeText);
    }
    if (addDate) {
        return std::string(dateText);
    }
    if (addTime) {
        return std::string(timeText);
    }
    return {};
}

std::string CaptureName(std::string_view dateText, std::string_view timeText) {
    return std::string(dateText) + "_" + std::string(timeText);
}

std::string StillFilePath(std::string_view folder, std::string_view dateText,
                          std::string_view timeText, OutputFormat format) {
    std::string path(folder);
    // An empty folder also gets the "/", so the path starts at "/".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + CaptureName(dateText, timeText) +
           std::string(DescribeOutputFormat(format).extension);
}

CaptureWindowLayout LayOutCaptureWindow(int width, int height) {
    constexpr int kMinWidth = 680;
    constexpr int kMinHeight = 300;
    const int w = std::max(width, kMinWidth);
    const int h = std::max(height, kMinHeight);
    // The offsets use the clamped width: a request of 500 x 200 gives 680 x 300, a field 495 wide
    // and the format list at 605.
    return {w, h, w - 185, w - 75};
}

}  // namespace rw
