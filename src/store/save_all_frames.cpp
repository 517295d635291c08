/*
 * Builds a frame source from the store's count, frame files and captions for WriteFramesToFolder.
 */
#include "store/save_all_frames.h"

namespace rw::ui {

void SaveAllFrames(const FrameStore& store, const OutputLink& output) {
    WriteFramesToFolder({store.count(), [&store](int i) { return store.frameFile(i); },
                         [&store](int i) { return store.caption(i); }},
                        output);
}

}  // namespace rw::ui
