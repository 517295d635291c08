#pragma once

// Reading animated GIFs back without our own decoder: the blocks walked byte by
// byte, the frames as ImageMagick shows them and the delays as ffprobe reads them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/bytes.h"
#include "core/image/image.h"
#include "core/image/rgb.h"
#include "run_command.h"

namespace rw::test {

struct GifImageBlock {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool hasControl = false;
    int delay = 0;
    int disposal = 0;
    int transparent = -1;
    std::vector<Rgb> localTable;  // empty when the image has none
    int loopBlocksBefore = 0;     // NETSCAPE2.0 blocks since the image before
};

struct GifLayout {
    std::string version;
    int width = 0;
    int height = 0;
    bool globalTable = false;
    int loopCount = -1;  // from the NETSCAPE2.0 block, -1 without one
    std::vector<GifImageBlock> images;
    bool trailer = false;
};

// Walks the blocks of a GIF; fails the test on a layout it cannot follow.
inline GifLayout WalkGif(const Bytes& bytes) {
    GifLayout layout;
    std::size_t at = 0;
    auto need = [&](std::size_t count) {
        if (at + count > bytes.size()) {
            ADD_FAILURE() << "GIF ends inside a block at byte " << at;
            return false;
        }
        return true;
    };
    auto le16 = [&](std::size_t i) { return bytes[i] | (bytes[i + 1] << 8); };
    auto skipSubBlocks = [&] {
        while (need(1) && bytes[at] != 0) {
            at += 1 + bytes[at];
        }
        ++at;
    };
    auto readTable = [&](int packed) {
        std::vector<Rgb> table;
        const int entries = 2 << (packed & 7);
        if (need(static_cast<std::size_t>(entries) * 3)) {
            for (int i = 0; i < entries; ++i, at += 3) {
                table.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
            }
        }
        return table;
    };
    if (!need(13)) {
        return layout;
    }
    layout.version.assign(bytes.begin(), bytes.begin() + 6);
    layout.width = le16(6);
    layout.height = le16(8);
    layout.globalTable = (bytes[10] & 0x80) != 0;
    at = 13;
    if (layout.globalTable) {
        readTable(bytes[10]);
    }
    GifImageBlock next;
    while (need(1)) {
        const std::uint8_t kind = bytes[at++];
        if (kind == 0x3B) {
            layout.trailer = true;
            break;
        }
        if (kind == 0x21 && need(2)) {
            const std::uint8_t label = bytes[at++];
            if (label == 0xF9 && need(6)) {
                next.hasControl = true;
                next.disposal = (bytes[at + 1] >> 2) & 7;
                next.delay = le16(at + 2);
                next.transparent = (bytes[at + 1] & 1) ? bytes[at + 4] : -1;
            } else if (label == 0xFF && need(12) &&
                       std::string(bytes.begin() + at + 1, bytes.begin() + at + 12) ==
                           "NETSCAPE2.0") {
                ++next.loopBlocksBefore;
                if (need(17)) {
                    layout.loopCount = le16(at + 14);
                }
            }
            skipSubBlocks();
        } else if (kind == 0x2C && need(9)) {
            next.left = le16(at);
            next.top = le16(at + 2);
            next.width = le16(at + 4);
            next.height = le16(at + 6);
            const int packed = bytes[at + 8];
            at += 9;
            if (packed & 0x80) {
                next.localTable = readTable(packed);
            }
            ++at;  // LZW minimum code size
            skipSubBlocks();
            layout.images.push_back(next);
            next = {};
        } else {
            ADD_FAILURE() << "unknown GIF block " << int{kind} << " at byte " << at - 1;
            break;
        }
    }
    return layout;
}

// Every frame of the file as ImageMagick composes it, width x height each.
inline std::vector<Image> FramesShownByImageMagick(const std::filesystem::path& file, int width,
                                                   int height) {
    const std::string rgb =
        RunCommand("convert '" + file.string() + "' -coalesce -depth 8 rgb:- 2>/dev/null");
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    std::vector<Image> frames;
    if (frameBytes == 0 || rgb.size() % frameBytes != 0) {
        ADD_FAILURE() << "ImageMagick gave " << rgb.size() << " bytes for frames of " << width
                      << " x " << height;
        return frames;
    }
    for (std::size_t offset = 0; offset < rgb.size(); offset += frameBytes) {
        Image frame(width, height);
        const char* p = rgb.data() + offset;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* q = frame.row(y);
            for (int x = 0; x < width; ++x, p += 3, q += 3) {
                q[0] = static_cast<std::uint8_t>(p[2]);
                q[1] = static_cast<std::uint8_t>(p[1]);
                q[2] = static_cast<std::uint8_t>(p[0]);
            }
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The distinct colours ImageMagick counts in each frame, in order.
inline std::vector<int> ColoursPerFrameByImageMagick(const std::filesystem::path& file) {
    std::istringstream counts(RunCommand("identify -format '%k\\n' '" + file.string() + "'"));
    std::vector<int> colours;
    for (int count = 0; counts >> count;) {
        colours.push_back(count);
    }
    return colours;
}

struct ProbedStream {
    int width = 0;
    int height = 0;
    std::vector<int> durations;  // per packet, in the stream's time base of 1/100 s
};

// What ffprobe reads: the size of the stream and each frame's duration.
inline ProbedStream ProbeWithFfprobe(const std::filesystem::path& file) {
    ProbedStream stream;
    std::istringstream size(RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height,time_base "
        "-of default=noprint_wrappers=1:nokey=1 '" +
        file.string() + "'"));
    std::string timeBase;
    size >> stream.width >> stream.height >> timeBase;
    EXPECT_EQ(timeBase, "1/100");
    std::istringstream packets(
        RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                   "packet=duration -of csv=p=0 '" +
                   file.string() + "'"));
    for (int duration = 0; packets >> duration;) {
        stream.durations.push_back(duration);
    }
    return stream;
}

// The mean squared difference per channel of two pictures of one size, as PSNR
// in dB (99 for equal pictures).
inline double Psnr(const Image& a, const Image& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = static_cast<double>(a.row(y)[x]) - b.row(y)[x];
            sum += d * d;
        }
    }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace rw::test
