#pragma once

#include "core/frames/frame_store.h"
#include "ui/save_frames_to_folder.h"

namespace rw::ui {

// Writes every frame of the store into the output directory named by its
// caption (WriteFramesToFolder).
void SaveAllFrames(const FrameStore& store, const OutputLink& output);

}  // namespace rw::ui
