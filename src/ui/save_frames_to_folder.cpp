/*
 * Writes frame files out as images under a LongCommand. Each frame file is read afresh and handed
 * to WriteOutputImage with the output bar's format and resolution and the save parameters.
 * Questions about replacing files from the writer go to UserDialogs::confirm.
 */
#include "ui/save_frames_to_folder.h"

#include "core/codecs/frame_file.h"
#include "core/codecs/output_writer.h"
#include "core/rules/save_dialog_rules.h"
#include "ui/long_command.h"
#include "ui/output_folder.h"
#include "ui/resolution_text.h"
#include "ui/user_dialogs.h"

namespace rw::ui {

void WriteFramesToFolder(const FramesToWrite& frames, const OutputLink& output) {
    // Nothing starts with no frames or while another long command runs.
    if (frames.count <= 0 || LongCommand::running()) {
        return;
    }
    const OutputChoice choice = output.choice();
    UserDialogs& dialogs = UserDialogs::instance();
    if (choice.directory.isEmpty()) {
        dialogs.information("Choose an output directory.");
        return;
    }
    QString directory = choice.directory;
    // The base name is appended straight onto this text, so the text needs a trailing slash.
    if (!directory.endsWith('/')) {
        directory += '/';
    }
    // A declined question still writes: the first file then fails, named.
    OfferToCreateFolder(choice.directory);

    // Only formats with a parameters tab ask. The dialog shows the first frame when its file
    // exists, and an empty picture otherwise.
    if (TabForFormat(choice.format)) {
        Image first;
        if (const std::filesystem::path file = frames.frameFile(0); std::filesystem::exists(file)) {
            first = ReadFrameFile(file).image;
        }
        if (!output.askParams(first, choice.format)) {
            return;
        }
    }

    // The parameters are read after the dialog, so the values just confirmed are used.
    const SaveParams& params = output.params();
    const int dpi = ResolutionFromText(choice.resolutionText);
    LongCommand command(frames.count);
    for (int i = 0; i < frames.count; ++i) {
        // beforeItem is called for every index, including frames skipped below.
        command.beforeItem(i);
        const std::filesystem::path file = frames.frameFile(i);
        if (!std::filesystem::exists(file)) {
            continue;
        }
        const Image picture = ReadFrameFile(file).image;
        const std::string base = directory.toStdString() + frames.baseName(i);
        WriteOutputImage(picture, choice.format, dpi, params, base,
                         [&dialogs](const std::string& question) {
                             return dialogs.confirm(QString::fromStdString(question));
                         });
    }
}

}  // namespace rw::ui
