#pragma once

#include <cstdint>
#include <optional>

namespace rw::media {

// Makes an AVI file that was cut off while being written (no trailer, sizes
// and counts left as the muxer first wrote them) readable again: cuts it at
// the end of the last whole chunk at or before `end`, sets the RIFF and
// "movi" list sizes to what is there and the main and stream headers' frame
// counts and lengths to the chunks found. Writes only inside the file, so it
// needs no free space. Returns the video frames kept (empty chunks, which
// repeat the frame before, not counted), or nothing when the file is not an
// AVI it knows.
std::optional<std::int64_t> RepairCutAvi(int fd, std::int64_t end);

// Sets the main header's microseconds per frame (the muxer stores the time
// base's period rounded down). Returns false when there is no main header.
bool SetMicrosecondsPerFrame(int fd, std::uint32_t microseconds);

}  // namespace rw::media
