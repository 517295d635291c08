/*
 * Derives the enabled state of every main-window command button from the frame counts, the
 * thumbnail mark and the GIF selection, in one pass with no side effects.
 */
#include "core/rules/command_enabling.h"

namespace rw {

CommandStates ComputeCommandStates(const CommandInputs& in) {
    const int f = in.frameCount;
    const int g = in.gifFrameCount;
    const int s = in.gifSelectedIndex;
    CommandStates c;
    c.removeMarkedFrame = in.thumbnailSelected;
    c.removeAllFrames = f > 0;
    c.printFrames = f > 0;
    c.saveAllFrames = f > 0;
    c.loadFramesIntoGif = f > 0;
    c.copyGifToFrames = g > 0;
    c.saveGif = g > 0;
    c.splitGif = g > 0;
    c.removeAllGifFrames = g > 0;
    // Previewing and exporting need at least two GIF frames.
    c.previewGif = g > 1;
    c.exportGifToAvi = g > 1;
    // Any index other than -1 counts as a selection; its range is not checked here.
    c.copyGifFrame = g > 0 && s != -1;
    c.pasteGifFrame = g > 0 && s != -1;
    c.removeGifFrame = g > 0 && s != -1;
    c.moveGifFrameUp = g > 0 && s > 0;
    // Moving down needs an entry below the selection: with 3 GIF frames, index 2 disables it.
    // Adding a transition follows the same rule.
    c.moveGifFrameDown = g > 0 && s != -1 && s < g - 1;
    c.addTransition = c.moveGifFrameDown;
    c.applyToFrame = f > 0;
    c.applyToAllFrames = f > 0;
    return c;
}

}  // namespace rw
