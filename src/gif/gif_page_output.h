#pragma once

#include <QString>

#include "ui/save_frames_to_folder.h"

namespace rw {
class GifProject;
}

namespace rw::ui {

class GifPageControls;

// The GIF animator page's output commands: the preview, Save GIF, splitting
// the frames into picture files and exporting an AVI movie.
class GifPageOutput {
public:
    // `lastOpenedGif` is the GIF Open GIF chose last; Save GIF proposes its name.
    GifPageOutput(GifProject& project, GifPageControls& controls, OutputLink output,
                  const QString& lastOpenedGif);

    void onPreviewToggled();
    void saveGif();
    // Saves the frames to disk separately, as picture files.
    void splitIntoPictures();
    void exportAvi();

private:
    GifProject& project_;
    GifPageControls& controls_;
    OutputLink output_;
    const QString& lastOpenedGif_;
};

}  // namespace rw::ui
