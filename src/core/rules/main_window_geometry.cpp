/*
 * Computes the main window's size: a clamped resize with the bottom bar's positions, and growth to
 * fit a GIF canvas on the screen.
 */
#include "core/rules/main_window_geometry.h"

#include <algorithm>

namespace rw {

MainWindowGeometry FormResizeGeometry(int width, int height) {
    MainWindowGeometry g;
    g.width = std::max(width, kMainWindowMinWidth);
    g.height = std::max(height, kMainWindowMinHeight);
    // The offsets use the clamped width: a request 600 wide gives 800, a field 495 wide and the
    // format list at 725.
    g.directoryEditWidth = g.width - 305;
    g.formatListLeft = g.width - 75;
    return g;
}

}  // namespace rw

namespace rw {

WindowSize GrowWindowForGifCanvas(WindowSize window, WindowSize canvas, WindowSize screen) {
    WindowSize result = window;
    // Growth needs strict room on the screen: a 700-high canvas would make the window 1035 high,
    // which a 1000-high screen cannot hold, so the height is left as it is.
    if (canvas.height > 165 && canvas.height + 335 < screen.height &&
        window.height < canvas.height + 335) {
        result.height = canvas.height + 335;
    }
    if (canvas.width > 540 && canvas.width + 260 < screen.width &&
        window.width < canvas.width + 260) {
        result.width = canvas.width + 260;
    }
    return result;
}

}  // namespace rw
