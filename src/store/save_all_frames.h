#pragma once

#include <QString>
#include <functional>

#include "core/codecs/output_format.h"
#include "core/codecs/save_params.h"
#include "core/frames/frame_store.h"
#include "core/image/work_image.h"

namespace rw::ui {

// Where and how the frames are written: the bottom bar's three settings.
struct OutputChoice {
    QString directory;
    OutputFormat format = OutputFormat::BMP;
    QString resolutionText;
};

// Shows the save-parameters dialog for `format` over the first frame's picture
// and tells whether the user pressed OK (the dialog then filled SaveParams).
using AskSaveParams = std::function<bool(const Image& firstFrame, OutputFormat format)>;

// Writes every frame of the store into the output directory as its caption
// plus the format's extension: asks for the folder to be made when it is
// missing, shows the dialog once for the formats that have parameters, asks
// before replacing a file, skips frames whose file is gone. An error ends the
// command; the files written before it stay.
void SaveAllFrames(const FrameStore& store, WorkImage& workImage, const OutputChoice& choice,
                   const SaveParams& params, const AskSaveParams& askParams);

}  // namespace rw::ui
