#pragma once

// How many bytes of image data a GIF holds: what its images' LZW data blocks
// add up to, leaving out the headers, colour tables and extensions (a
// comment may be of any length). It bounds how much of a logical screen the
// images can draw, so a huge screen padded out with a comment is no cheaper
// to refuse than one that is not. Used by the animation reader only.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace rw::readers {

// Reads up to `count` bytes into `out`, returning how many it read (0 at the end).
using GifByteReader = std::function<std::size_t(std::uint8_t* out, std::size_t count)>;

// The bytes of the data blocks of every image from the start of the file
// that `read` gives, walked record by record without decoding. A file that
// ends early or holds a record of no known kind counts what came before.
std::uint64_t GifImageDataBytes(const GifByteReader& read);

}  // namespace rw::readers
