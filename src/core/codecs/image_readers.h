#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "core/image/image.h"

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
//   .bmp .dib .rle   Windows and OS/2 bitmaps: 1, 2, 4 and 8 bits with a
//                    palette, 16 and 32 bits (bit masks or the default ones,
//                    alpha ignored), 24 bits, RLE8 and RLE4, bottom-up or
//                    top-down;
//   .pcx             ZSoft PCX versions 0 to 5: 1 to 4 bits of palette index in
//                    up to 4 planes, 8 bits with the 256-colour palette at the
//                    end (grey without it), 24 bits in three planes;
//   .tga             Targa types 1, 2, 3 and their run-length forms 9, 10, 11:
//                    8 or 16-bit indices, 15, 16, 24, 32-bit colour (alpha
//                    ignored), 8-bit grey, every origin corner;
//   .wbmp            wireless bitmap type 0;
//   .ico .cur        the largest picture of an icon or cursor (PNG or bitmap
//                    inside), its mask and alpha composed onto white.
// Windows metafiles (.wmf, .emf) are refused with a message of their own.
// The declared size is checked with Image::checkSize before anything is
// allocated. Throws rw::Error("Cannot read the image <path>: <reason>") for a
// missing, damaged, truncated, oversized or unsupported file.
Image ReadImageFile(const std::filesystem::path& path);

// The extensions ReadImageFile reads, in lower case with their dot.
std::span<const std::string_view> ImageReaderExtensions();

}  // namespace rw
