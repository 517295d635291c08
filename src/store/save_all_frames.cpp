#include "store/save_all_frames.h"

namespace rw::ui {

void SaveAllFrames(const FrameStore& store, WorkImage& workImage, const OutputLink& output) {
    WriteFramesToFolder({store.count(), [&store](int i) { return store.frameFile(i); },
                         [&store](int i) { return store.caption(i); }},
                        workImage, output);
}

}  // namespace rw::ui
