#pragma once

namespace rw {

inline constexpr int kMainWindowMinWidth = 800;
inline constexpr int kMainWindowMinHeight = 500;

// Where the main window's size and bottom bar go for a requested window size:
// the window never shrinks below 800 x 500, the directory field stretches and
// the format list stays at the right end.
struct MainWindowGeometry {
    int width = 0;
    int height = 0;
    int directoryEditWidth = 0;
    int formatListLeft = 0;
};

MainWindowGeometry FormResizeGeometry(int width, int height);

}  // namespace rw
