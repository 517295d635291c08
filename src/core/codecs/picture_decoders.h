#pragma once

// One decoder per picture format, each turning the bytes of a whole file into
// a 24-bit Image. They throw readers::BadImage with the reason for anything
// they refuse; ReadImageFile (image_readers.cpp) chooses one by extension and
// names the file in the message. Internal to the readers.

#include "core/codecs/reader_support.h"
#include "core/image/image.h"

namespace rw::readers {

Image DecodeJpeg(ByteSpan data);
// Transparency is composed onto white.
Image DecodePng(ByteSpan data);
Image DecodeTiff(ByteSpan data);
Image DecodeGif(ByteSpan data);
// A bitmap file: 14-byte file header, then a DIB.
Image DecodeBmp(ByteSpan data);
// A DIB as an icon holds it: no file header, height doubled, the colour
// bitmap then the 1-bit AND mask. Masked pixels and 32-bit alpha are composed
// onto white.
Image DecodeIconBitmap(ByteSpan data);
Image DecodePcx(ByteSpan data);
Image DecodeTga(ByteSpan data);
Image DecodeWbmp(ByteSpan data);
// Icons and cursors: the largest picture in the file.
Image DecodeIco(ByteSpan data);

}  // namespace rw::readers
