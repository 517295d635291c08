#pragma once

namespace rw {

// What the main window's command enabling looks at.
struct CommandInputs {
    int frameCount = 0;              // frames in the frame store
    bool thumbnailSelected = false;  // a thumbnail of the frame list is marked
    int gifFrameCount = 0;           // frames in the GIF project
    int gifSelectedIndex = -1;       // selected GIF project entry, -1 for none
};

// Enabled state of each command button, named by the command it enables.
struct CommandStates {
    bool removeMarkedFrame = false;   // Removes the marked image
    bool removeAllFrames = false;     // Removes all images
    bool printFrames = false;         // Prints an images
    bool saveAllFrames = false;       // Saves an images to disk
    bool loadFramesIntoGif = false;   // Loads a captured frames into GIF project
    bool copyGifToFrames = false;     // Captures an images
    bool saveGif = false;             // Save GIF
    bool splitGif = false;            // Saves an images to disk separately
    bool removeAllGifFrames = false;  // Removes all images (GIF project)
    bool previewGif = false;          // Preview
    bool exportGifToAvi = false;      // Export To AVI
    bool copyGifFrame = false;        // Copy to clipboard
    bool pasteGifFrame = false;       // Paste from clipboard
    bool removeGifFrame = false;      // Removes the current image
    bool moveGifFrameUp = false;      // Moves image up
    bool moveGifFrameDown = false;    // Moves image down
    bool addTransition = false;       // Add transition
    bool applyToFrame = false;        // Image Editor: Apply
    bool applyToAllFrames = false;    // Image Editor: Apply All

    friend bool operator==(const CommandStates&, const CommandStates&) = default;
};

CommandStates ComputeCommandStates(const CommandInputs& in);

}  // namespace rw
