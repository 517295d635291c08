#include "core/rules/command_enabling.h"

namespace rw {

CommandStates ComputeCommandStates(const CommandInputs& in) {
    const int f = in.frameCount;
    const int g = in.gifFrameCount;
    const int s = in.gifSelectedIndex;
    CommandStates c;
    c.SpeedButton1 = in.thumbnailSelected;
    c.SpeedButton114 = f > 0;
    c.SpeedButton5 = f > 0;
    c.SpeedButton115 = f > 0;
    c.SpeedButton23 = f > 0;
    c.SpeedButton3 = g > 0;
    c.SpeedButton9 = g > 0;
    c.SplitGIF = g > 0;
    c.SpeedButton22 = g > 0;
    c.btGIFpreview = g > 1;
    c.SpeedButton24 = g > 1;
    c.SpeedButton15 = g > 0 && s != -1;
    c.SpeedButton16 = g > 0 && s != -1;
    c.SpeedButton21 = g > 0 && s != -1;
    c.SpeedButton17 = g > 0 && s > 0;
    c.SpeedButton18 = g > 0 && s != -1 && s < g - 1;
    c.SpeedButton2 = c.SpeedButton18;
    c.btnApplyOne = f > 0;
    c.btnApplyAll = f > 0;
    return c;
}

}  // namespace rw
