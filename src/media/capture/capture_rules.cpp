/*
 * Rules shared by the capture devices. They turn pixel format codes and kernel versions into text,
 * choose the size a device grants for a wanted size, word the stopped-delivering message, and copy
 * packed 24-bit rows into an Image, swapping red and blue when needed.
 */
#include "media/capture/capture_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rw::media {

std::string FourCcName(std::uint32_t fourcc) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        // Byte 0 is the first character: "YUYV" is stored as 'Y' | 'U' << 8 | 'Y' << 16 | 'V' <<
        // 24.
        const auto c = static_cast<char>((fourcc >> (8 * i)) & 0xff);
        // A single unprintable byte turns the whole code into hexadecimal.
        if (c < 0x20 || c > 0x7e) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x", fourcc);
            return hex;
        }
        name += c;
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    // A code of four spaces would be empty after trimming, so it is written as the hexadecimal of
    // four spaces.
    return name.empty() ? "0x20202020" : name;
}

std::string VersionText(std::uint32_t version) {
    // Example: 0x050F03 gives "5.15.3".
    return std::to_string(version >> 16) + '.' + std::to_string((version >> 8) & 0xff) + '.' +
           std::to_string(version & 0xff);
}

namespace {

std::int64_t Area(FrameSize size) {
    return static_cast<std::int64_t>(size.width) * size.height;
}

// Example: wanted 650 in 160..1280 with step 16 gives below 640 and above 656. Since 6 < 10, the
// result is 656. An exact tie goes to below, and an inverted range gives the minimum.
int SnapToStep(int wanted, int minimum, int maximum, int step) {
    if (maximum < minimum) {
        return minimum;
    }
    const int clamped = std::clamp(wanted, minimum, maximum);
    if (step <= 1) {
        return clamped;
    }
    const int below = minimum + (clamped - minimum) / step * step;
    const int above = below + step;
    // `above` is never taken past the maximum, so a maximum off the step grid yields the last step
    // below it.
    return above <= maximum && above - clamped < clamped - below ? above : below;
}

}  // namespace

FrameSize NearestAllowedSize(const FrameSizes& sizes, FrameSize wanted) {
    if (!sizes.discrete.empty()) {
        const FrameSize* best = &sizes.discrete.front();
        for (const FrameSize& size : sizes.discrete) {
            const std::int64_t difference = std::llabs(Area(size) - Area(wanted));
            const std::int64_t bestDifference = std::llabs(Area(*best) - Area(wanted));
            // Example: wanted 800x600 (480000) against 640x480 (307200) and 1024x768 (786432). The
            // differences are 172800 and 306432, so 640x480 wins.
            if (difference < bestDifference ||
                (difference == bestDifference && Area(size) < Area(*best))) {
                best = &size;
            }
        }
        return *best;
    }
    if (sizes.range) {
        const FrameSizeRange& range = *sizes.range;
        return {SnapToStep(wanted.width, range.min.width, range.max.width, range.step.width),
                SnapToStep(wanted.height, range.min.height, range.max.height, range.step.height)};
    }
    // With neither a list nor a range, the device is taken to accept any size.
    return wanted;
}

std::string StoppedDeliveringMessage(const std::string& deviceName, const std::string& reason) {
    return "The capture device " + deviceName + " stopped delivering pictures: " + reason + ".";
}

Image ImageFromPacked24(const std::uint8_t* data, std::size_t bytesPerLine, int width, int height,
                        bool redFirst) {
    Image image = Image::ForOverwrite(width, height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = data + static_cast<std::size_t>(y) * bytesPerLine;
        std::uint8_t* to = image.row(y);
        // For BGR rows, each row is copied as it is; any padding beyond width*3 in bytesPerLine is
        // skipped.
        if (!redFirst) {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        // Swaps the first and third byte of each pixel, turning RGB into BGR.
        for (std::size_t x = 0; x < rowBytes; x += 3) {
            to[x] = from[x + 2];
            to[x + 1] = from[x + 1];
            to[x + 2] = from[x];
        }
    }
    return image;
}

}  // namespace rw::media
