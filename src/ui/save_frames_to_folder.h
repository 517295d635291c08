#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "core/codecs/output_format.h"
#include "core/codecs/save_params.h"
#include "core/image/image.h"

namespace rw::ui {

// Where and how frames are written: the bottom bar's three settings.
struct OutputChoice {
    QString directory;
    OutputFormat format = OutputFormat::BMP;
    QString resolutionText;
};

// Shows the save-parameters dialog for `format` over the first frame's picture
// and tells whether the user pressed OK (the dialog then filled SaveParams).
using AskSaveParams = std::function<bool(const Image& firstFrame, OutputFormat format)>;

// What a command writing frames out needs of the main window: its output
// bar, its save parameters and their dialog. The main window wires it.
struct OutputLink {
    std::function<OutputChoice()> choice;
    std::function<const SaveParams&()> params;
    AskSaveParams askParams;
};

// The frames a command writes out, each read from its frame file.
struct FramesToWrite {
    int count = 0;
    std::function<std::filesystem::path(int index)> frameFile;
    // The output file's name without its extension.
    std::function<std::string(int index)> baseName;
};

// Writes every frame into the output directory as its base name plus the
// format's extension, at the frame's own size: asks for the folder to be made
// when it is missing, shows the dialog once for the formats that have
// parameters, asks before replacing a file, skips frames whose file is gone.
// An error ends the command; the files written before it stay.
void WriteFramesToFolder(const FramesToWrite& frames, const OutputLink& output);

}  // namespace rw::ui
