/*
 * Raises the requested size to the minimum, then sizes the directory field and places the format
 * list from that width.
 */
#include "core/main_window_geometry.h"

#include <algorithm>

namespace rw {

MainWindowGeometry FormResizeGeometry(int width, int height) {
    MainWindowGeometry g;
    g.width = std::max(width, kMainWindowMinWidth);
    g.height = std::max(height, kMainWindowMinHeight);
    g.directoryEditWidth = g.width - 305;
    g.formatListLeft = g.width - 75;
    return g;
}

}  // namespace rw
