#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/image/image.h"
#include "media/capture/capture_device.h"

namespace rw::media {

// The four characters of a pixel format code, e.g. "YUYV" or "MJPG"; trailing
// spaces are dropped ("GREY", "Y16 " -> "Y16"). A code whose bytes are not
// printable is written as hexadecimal, "0x%08x".
std::string FourCcName(std::uint32_t fourcc);

// A kernel version number (KERNEL_VERSION packing: 8 bits each below the major)
// as "major.minor.patch".
std::string VersionText(std::uint32_t version);

// The size the device will grant for `wanted`: the offered size with the least
// area difference (ties: the smaller one, then the first); in a range, each
// side clamped to it and snapped to the nearest step. An empty list grants
// `wanted` as it is.
FrameSize NearestAllowedSize(const FrameSizes& sizes, FrameSize wanted);

// "The capture device NAME stopped delivering pictures: REASON."
std::string StoppedDeliveringMessage(const std::string& deviceName, const std::string& reason);

// A picture from a packed 24-bit buffer whose rows are `bytesPerLine` apart;
// `redFirst` for RGB byte order (swapped into BGR).
Image ImageFromPacked24(const std::uint8_t* data, std::size_t bytesPerLine, int width, int height,
                        bool redFirst);

}  // namespace rw::media
