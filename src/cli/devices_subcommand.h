#pragma once

#include <string>

#include "cli/subcommand.h"
#include "media/capture/capture_device.h"

namespace rw::cli {

// reelwright devices
Subcommand MakeDevicesSubcommand();
// reelwright snapshot --device N -o OUT.EXT [--size WxH] [OPTIONS]
Subcommand MakeSnapshotSubcommand();

// "320x240, 640x480", or "48x32 to 1920x1080 in steps of 16x8".
std::string FrameSizesText(const media::FrameSizes& sizes);

}  // namespace rw::cli
