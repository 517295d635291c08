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

namespace rw {

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The main window's size once the GIF frame view shows a canvas of this size:
// a canvas higher than 165 makes the window canvas height + 335 high when that
// fits the screen and the window is lower; likewise a canvas wider than 540
// makes it canvas width + 260 wide. The window never shrinks here.
WindowSize GrowWindowForGifCanvas(WindowSize window, WindowSize canvas, WindowSize screen);

}  // namespace rw
