// The picture readers, the GIF animation reader, the frame file and the AVI
// stream header reader: everything core reads from outside.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/base/error.h"
#include "core/codecs/avi_stream_headers.h"
#include "core/codecs/frame_file.h"
#include "core/codecs/image_readers.h"
#include "core/codecs/image_size.h"
#include "core/gif/gif_project.h"
#include "fuzz_support.h"

namespace rw::fuzz {
namespace {

// ReadImageFile as a file of this extension; a picture read must be sane and
// of the size the header declares wherever ReadImageSize tells one.
void ReadAsPicture(Bytes data, const std::string& extension) {
    // Every input reuses the same scratch name per extension, overwritten each time.
    const std::filesystem::path path = WriteScratchFile("input" + extension, data);
    Image image;
    try {
        image = ReadImageFile(path);
    } catch (const Error&) {
        // A refusal ends the check; only a picture that was actually read must be sane.
        return;
    }
    RequireSanePicture(image, extension);
    // Where ReadImageSize cannot tell the size it gives nullopt and the size check is skipped.
    if (const std::optional<ImageSize> declared = ReadImageSize(path)) {
        Require(declared->width == image.width() && declared->height == image.height(),
                extension + ": read " + std::to_string(image.width()) + " x " +
                    std::to_string(image.height()) + ", the header declares " +
                    std::to_string(declared->width) + " x " + std::to_string(declared->height));
    }
}

// Reads a little-endian 32-bit signed value at `at`, widened to int64: bytes 10 00 00 00 give 16
// and FF FF FF FF give -1. The caller must make sure at + 3 is inside the data.
std::int64_t Le32(Bytes data, std::size_t at) {
    return static_cast<std::int32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(data[at + 3]) << 24));
}

}  // namespace

void FuzzBmp(Bytes data) {
    ReadAsPicture(data, ".bmp");
}
void FuzzPcx(Bytes data) {
    ReadAsPicture(data, ".pcx");
}
void FuzzTga(Bytes data) {
    ReadAsPicture(data, ".tga");
}
void FuzzWbmp(Bytes data) {
    ReadAsPicture(data, ".wbmp");
}
void FuzzIco(Bytes data) {
    // The same bytes are read under both extensions.
    ReadAsPicture(data, ".ico");
    ReadAsPicture(data, ".cur");
}
void FuzzJpeg(Bytes data) {
    ReadAsPicture(data, ".jpg");
}
void FuzzPng(Bytes data) {
    ReadAsPicture(data, ".png");
}
void FuzzTiff(Bytes data) {
    ReadAsPicture(data, ".tif");
}
void FuzzGif(Bytes data) {
    ReadAsPicture(data, ".gif");
}

void FuzzGifAnimation(Bytes data) {
    const std::filesystem::path path = WriteScratchFile("animation.gif", data);
    const std::filesystem::path work = ScratchFolder() / "gif-project";
    // The project's work folder is reused across inputs; removeAll at the end empties the project
    // again.
    std::filesystem::create_directories(work);
    GifProject project(work);
    // Frame files are written whole, so bound what one input may write.
    constexpr std::int64_t kPixelBudget = 64LL * 1024 * 1024;
    // Called with each item's index; the frames before it are counted at the global size. With a
    // 1024 x 1024 global size, index 64 writes exactly 64 Mi pixels and passes, while index 65 is
    // refused.
    const auto beforeItem = [&project](int index) {
        const std::int64_t written =
            static_cast<std::int64_t>(project.globalWidth()) * project.globalHeight() * index;
        if (written > kPixelBudget) {
            throw Error("the fuzz input writes too many frame pixels");
        }
    };
    // Reports 1 TiB free, so free space never refuses an input.
    const auto plentyOfSpace = [](const std::filesystem::path&) {
        return std::optional<std::uint64_t>(std::uint64_t{1} << 40);
    };
    int added = 0;
    try {
        added = project.openGif(path, 96, beforeItem, plentyOfSpace);
    } catch (const Error&) {
        // added then equals the count, so the check below holds on this path by construction.
        added = project.count();  // the frames read before the error stay
    }
    Require(added == project.count(), "openGif counts other frames than it added");
    std::optional<std::pair<int, int>> screen;
    // Every frame must be sane, all of one size, and placed at offset zero.
    for (int i = 0; i < project.count(); ++i) {
        const Image image = project.frameImage(i);
        RequireSanePicture(image, "GIF frame " + std::to_string(i));
        if (!screen) {
            screen.emplace(image.width(), image.height());
        }
        Require(*screen == std::pair(image.width(), image.height()),
                "GIF frames of different sizes");
        Require(project.frame(i).offsetX == 0 && project.frame(i).offsetY == 0,
                "a GIF frame placed off the canvas origin");
    }
    // Skipped when no frame was read.
    if (screen) {
        // The global size grows to hold the frames, up to its own limit.
        Require(project.globalWidth() >= std::min(screen->first, kGifMaxGlobalSide) &&
                    project.globalHeight() >= std::min(screen->second, kGifMaxGlobalSide),
                "the global size does not hold the GIF's frames");
    }
    // Removes the frames so the next input starts from an empty project.
    project.removeAll();
}

void FuzzFrameFile(Bytes data) {
    const std::filesystem::path path = WriteScratchFile("frame.zek", data);
    FrameFileData frame;
    try {
        frame = ReadFrameFile(path);
    } catch (const Error&) {
        return;
    }
    RequireSanePicture(frame.image, "frame file");
    // The size check comes first, so Le32 stays inside the bytes; width is read at byte 18 and
    // height at byte 22, and a negative height matches by its magnitude.
    Require(data.size() >= 26 && frame.image.width() == Le32(data, 18) &&
                frame.image.height() == std::abs(Le32(data, 22)),
            "the frame file's picture is not of the size its header declares");
    Require(frame.dpi >= 0, "a negative resolution");
}

void FuzzAviHeader(Bytes data) {
    std::vector<AviStreamHeader> streams;
    try {
        // Parsed from the bytes in memory, with no scratch file.
        streams = ParseAviStreamHeaders(data.data(), data.size(), "input.avi");
    } catch (const Error&) {
        return;
    }
    std::size_t formatBytes = 0;
    for (const AviStreamHeader& stream : streams) {
        formatBytes += stream.format.size();
    }
    // The stream format blocks come out of the input, so together they cannot exceed its size.
    Require(formatBytes <= data.size(), "stream formats larger than the file");
    // When a first audio format block exists, it too must fit in the input.
    if (const auto audio = FirstAudioFormatBlock(streams)) {
        Require(audio->size() <= data.size(), "an audio format larger than the file");
    }
}

}  // namespace rw::fuzz
