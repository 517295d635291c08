#pragma once

namespace rw {

// What the main window's command enabling looks at.
struct CommandInputs {
    int frameCount = 0;              // frames in the frame store
    bool thumbnailSelected = false;  // a thumbnail of the frame list is marked
    int gifFrameCount = 0;           // frames in the GIF project
    int gifSelectedIndex = -1;       // selected GIF project entry, -1 for none
};

// Enabled state of each command button, named by its control.
struct CommandStates {
    bool SpeedButton1 = false;    // Removes the marked image
    bool SpeedButton114 = false;  // Removes all images
    bool SpeedButton5 = false;    // Prints an images
    bool SpeedButton115 = false;  // Saves an images to disk
    bool SpeedButton23 = false;   // Loads a captured frames into GIF project
    bool SpeedButton3 = false;    // Captures an images
    bool SpeedButton9 = false;    // Save GIF
    bool SplitGIF = false;        // Saves an images to disk separately
    bool SpeedButton22 = false;   // Removes all images (GIF project)
    bool btGIFpreview = false;    // Preview
    bool SpeedButton24 = false;   // Export To AVI
    bool SpeedButton15 = false;   // Copy to clipboard
    bool SpeedButton16 = false;   // Paste from clipboard
    bool SpeedButton21 = false;   // Removes the current image
    bool SpeedButton17 = false;   // Moves image up
    bool SpeedButton18 = false;   // Moves image down
    bool SpeedButton2 = false;    // Add transition
    bool btnApplyOne = false;     // Image Editor: Apply
    bool btnApplyAll = false;     // Image Editor: Apply All

    friend bool operator==(const CommandStates&, const CommandStates&) = default;
};

CommandStates ComputeCommandStates(const CommandInputs& in);

}  // namespace rw
