#pragma once

#include <memory>
#include <optional>
#include <string>

#include "media/capture/capture_device.h"

namespace rw::media {

// The list entry of a V4L2 node that captures video; none for any other node
// (an output, a metadata node, one that cannot be opened).
std::optional<CaptureDeviceEntry> ProbeV4l2Node(const std::string& path);

// A V4L2 device, streaming through libv4l2 so that the formats cameras send
// (YUYV, MJPG, ...) arrive converted to 24-bit. Throws rw::Error.
std::unique_ptr<CaptureDevice> OpenV4l2Device(const std::string& path);

}  // namespace rw::media
