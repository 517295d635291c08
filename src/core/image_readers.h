#pragma once

#include <filesystem>

#include "core/image.h"

namespace rw {

// Reads a picture file as a 24-bit Image, choosing the reader by the extension
// with case ignored:
//   .jpg .jpeg .jpe  libjpeg-turbo: grey, RGB or YCbCr, CMYK or YCCK (Adobe
//                    files store the inks inverted and are read so);
//   .png             libpng: every colour type and depth; transparency is
//                    composed onto white;
//   .tif .tiff       libtiff: the first page, transparency composed onto white;
//   .gif             giflib: the first frame drawn onto the logical screen
//                    filled with the background colour, its transparent pixels
//                    left showing the screen;
//   .bmp .dib        uncompressed 24-bit bitmaps only, for now.
// The declared size is checked with Image::checkSize before anything is
// allocated. Throws rw::Error("Cannot read the image <path>: <reason>") for a
// missing, damaged, truncated, oversized or unsupported file.
Image ReadImageFile(const std::filesystem::path& path);

}  // namespace rw
