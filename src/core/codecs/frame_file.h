#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/image/image.h"
#include "core/image/resolution.h"

namespace rw {

// Windows bitmap, the format of every frame file: 14-byte file header, 40-byte
// information header, 24 bits per pixel, uncompressed, rows bottom-up and
// padded to 4 bytes.
inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;

// The 54 header bytes of a bitmap of this picture.
std::vector<std::uint8_t> BmpHeader(const Image& image, int dpi);

// Writes the bitmap to `path`, replacing it. Throws rw::Error on failure and
// leaves a partly written file behind only at `path` itself; callers that need
// all-or-nothing use WriteFileAtomically.
void WriteFrameFile(const std::filesystem::path& path, const Image& image, int dpi);

struct FrameFileData {
    Image image;
    int dpi = 0;  // from the horizontal pixels per metre, 0 when not given
};

// Reads a 24-bit uncompressed bitmap whatever the file is called. Throws
// rw::Error with a user-visible text for anything else or a damaged file.
FrameFileData ReadFrameFile(const std::filesystem::path& path);

}  // namespace rw
