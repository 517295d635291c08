#pragma once

// Small GIF files written with giflib's encoder, for the readers' tests.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_image.h"

namespace rw::test::gif {

// Sixteen distinct colours, none black or white; a pixel of global colour i
// prints as the hex digit i.
inline Bgr globalColour(int i) {
    return {static_cast<std::uint8_t>(200 - i * 10), static_cast<std::uint8_t>(100 + i * 5),
            static_cast<std::uint8_t>(i * 15 + 1)};
}
inline const Bgr kLocalX{0, 255, 255};  // yellow
inline const Bgr kLocalY{255, 255, 0};  // cyan

struct TestImage {
    int left = 0;
    int top = 0;
    // Colour indices, one hex digit each, rows joined by '|'.
    std::string indices;
    std::optional<GraphicsControlBlock> control;
    bool interlaced = false;
    bool localTable = false;  // two entries: X, Y
};

inline GraphicsControlBlock Control(int disposal, int delay,
                                    int transparent = NO_TRANSPARENT_COLOR) {
    return {disposal, false, delay, transparent};
}

inline ColorMapObject* MakeMap(const std::vector<Bgr>& colours) {
    std::vector<GifColorType> entries;
    for (const Bgr& c : colours) {
        entries.push_back({c.red, c.green, c.blue});
    }
    return GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
}

struct TestGif {
    int width = 0;
    int height = 0;
    bool globalTable = true;  // the sixteen global colours
    int backgroundIndex = 0;
    std::vector<TestImage> images;
};

// Writes the GIF with giflib's encoder; rows of an interlaced image are put in
// the order the format stores them.
inline void WriteGif(const std::filesystem::path& path, const TestGif& gif) {
    int error = 0;
    GifFileType* out = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(out, nullptr) << GifErrorString(error);
    EGifSetGifVersion(out, true);
    ColorMapObject* global = nullptr;
    if (gif.globalTable) {
        std::vector<Bgr> colours;
        for (int i = 0; i < 16; ++i) {
            colours.push_back(globalColour(i));
        }
        global = MakeMap(colours);
    }
    EXPECT_EQ(EGifPutScreenDesc(out, gif.width, gif.height, 8, gif.backgroundIndex, global),
              GIF_OK);
    GifFreeMapObject(global);
    for (const TestImage& image : gif.images) {
        std::vector<std::vector<GifPixelType>> rows(1);
        for (char c : image.indices) {
            if (c == '|') {
                rows.emplace_back();
            } else {
                rows.back().push_back(
                    static_cast<GifPixelType>(std::stoi(std::string(1, c), {}, 16)));
            }
        }
        if (image.control) {
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&*image.control, extension);
            EXPECT_EQ(
                EGifPutExtension(out, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
                GIF_OK);
        }
        ColorMapObject* local = image.localTable ? MakeMap({kLocalX, kLocalY}) : nullptr;
        const int width = static_cast<int>(rows[0].size());
        const int height = static_cast<int>(rows.size());
        EXPECT_EQ(
            EGifPutImageDesc(out, image.left, image.top, width, height, image.interlaced, local),
            GIF_OK);
        GifFreeMapObject(local);
        std::vector<int> order;
        const int start[] = {0, 4, 2, 1};
        const int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (image.interlaced ? 4 : 1); ++pass) {
            for (int y = image.interlaced ? start[pass] : 0; y < height;
                 y += image.interlaced ? step[pass] : 1) {
                order.push_back(y);
            }
        }
        for (int y : order) {
            EXPECT_EQ(EGifPutLine(out, rows[static_cast<std::size_t>(y)].data(), width), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(out, &error), GIF_OK);
}

}  // namespace rw::test::gif
