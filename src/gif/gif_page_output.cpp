/*
 * Runs the GIF page's output commands on a GifProject: a looping preview in the page's GifPreview,
 * a GIF built in memory and then saved, the frames written out as separate pictures, and an AVI
 * export. Every command does nothing on an empty project, and all but the split also do nothing
 * while a LongCommand is running. Frame-by-frame work reports each frame index to a LongCommand
 * scoped around that work. The project, the controls and the last-opened GIF name are held by
 * reference and must outlive this object.
 */
#include "gif/gif_page_output.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/base/write_bytes.h"
#include "core/gif/gif_output.h"
#include "core/gif/gif_project.h"
#include "gif/gif_page_controls.h"
#include "gif/gif_preview.h"
#include "media/avi/images_avi.h"
#include "ui/long_command.h"
#include "ui/number_fields.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// "Save GIF — 24 frames, 640 x 480, 1.8 MB": what the file holds, where the
// user decides whether to keep it.
QString SaveGifCaption(int frames, int width, int height, std::size_t bytes) {
    // Picks the plural by count: 1 gives "1 frame", 24 gives "24 frames"; the size has one decimal
    // in traditional 1024-based units, so 1887437 bytes reads 1.8 MB.
    return QString("Save GIF \u2014 %1 frame%2, %3 x %4, %5")
        .arg(frames)
        .arg(frames == 1 ? "" : "s")
        .arg(width)
        .arg(height)
        .arg(QLocale().formattedDataSize(static_cast<qint64>(bytes), 1,
                                         QLocale::DataSizeTraditionalFormat));
}

}  // namespace

GifPageOutput::GifPageOutput(GifProject& project, GifPageControls& controls, OutputLink output,
                             const QString& lastOpenedGif)
    : project_(project),
      controls_(controls),
      output_(std::move(output)),
      lastOpenedGif_(lastOpenedGif) {}

void GifPageOutput::onPreviewToggled() {
    if (!controls_.previewButton()->isChecked()) {
        controls_.endPreview();
        return;
    }
    // Unchecks the button again so it does not stay on for a preview that never started.
    if (LongCommand::running() || project_.isEmpty()) {
        controls_.previewButton()->setChecked(false);
        return;
    }
    const int d = project_.frameDelay();
    if (const std::optional<std::string> problem = GifDelayProblem(d)) {
        UserDialogs::instance().warning(QString::fromStdString(*problem));
        return;
    }
    project_.requireCanvas();
    // Page 1 is made current before the centring below, which measures the current page's width.
    controls_.viewPages()->setCurrentIndex(1);
    SetField(controls_.frameDelayField(), d);
    controls_.preview()->clear();
    const int width = project_.globalWidth();
    // Centres the canvas horizontally at the top: an 800-pixel page and a 640-pixel canvas give x
    // = (800 − 640) / 2 = 80.
    controls_.preview()->setGeometry((controls_.viewPages()->currentWidget()->width() - width) / 2,
                                     0, width, project_.globalHeight());
    {
        const std::vector<int> positions = OutputPositions(project_.count(), project_.backward());
        // The LongCommand is sized to the last 0-based index, count − 1, matching the k passed to
        // beforeItem.
        LongCommand command(project_.count() - 1);
        for (std::size_t k = 0; k < positions.size(); ++k) {
            command.beforeItem(static_cast<int>(k));
            // A command that refreshed the frame view in the meantime ended the preview.
            if (!controls_.previewButton()->isChecked()) {
                return;
            }
            // Frames whose file is missing are skipped, so the preview may hold fewer frames than
            // the project.
            if (std::filesystem::exists(project_.frameFile(positions[k]))) {
                controls_.preview()->append(project_.ComposeFrame(positions[k]), d);
            }
        }
    }
    controls_.preview()->show();
    controls_.preview()->play();
}

void GifPageOutput::saveGif() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    UserDialogs& dialogs = UserDialogs::instance();
    const int d = project_.frameDelay();
    if (const std::optional<std::string> problem = GifDelayProblem(d)) {
        dialogs.warning(QString::fromStdString(*problem));
        return;
    }
    Bytes gif;
    {
        // The LongCommand covers only the build; it ends with this block, before the save dialog
        // opens.
        LongCommand command(project_.count() - 1);
        SetField(controls_.frameDelayField(), d);
        gif = BuildProjectGif(project_, {.optimise = controls_.optimiseCheck()->isChecked()},
                              [&command](int k) { command.beforeItem(k); });
    }
    // The caption counts only frames whose file exists on disk, not every frame in the project.
    const auto frames = std::ranges::count_if(project_.frames(), [this](const GifFrame& f) {
        return std::filesystem::exists(project_.frameFileOfId(f.id));
    });
    // confirmReplace is off because the replace question is asked below, after the dialog closes.
    const QString path = dialogs.saveFile(
        SaveGifCaption(static_cast<int>(frames), project_.globalWidth(), project_.globalHeight(),
                       gif.size()),
        QString::fromStdString(ProposedGifName(lastOpenedGif_.toStdString())), "GIF Image (*.gif)",
        {.defaultSuffix = "gif", .confirmReplace = false, .folderKey = "Save GIF"});
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo::exists(path) &&
        !dialogs.confirm(path + " already exists.\r\nDo you want to replace it?")) {
        return;
    }
    WriteBytesToFile(path.toStdString(), gif);
}

void GifPageOutput::splitIntoPictures() {
    if (project_.isEmpty()) {
        return;
    }
    WriteFramesToFolder({project_.count(), [this](int k) { return project_.frameFile(k); },
                         [](int k) { return SplitBaseName(k); }},
                        output_);
}

void GifPageOutput::exportAvi() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    UserDialogs& dialogs = UserDialogs::instance();
    if (const std::optional<std::string> problem = AviDelayProblem(project_.frameDelay())) {
        dialogs.information(QString::fromStdString(*problem));
        return;
    }
    const QString path =
        dialogs.saveFile("Export AVI", {}, "AVI files (*.avi)", {.defaultSuffix = "avi"});
    if (path.isEmpty()) {
        return;
    }
    // The LongCommand starts only after a path is chosen and lasts until the AVI is written.
    LongCommand command(project_.count() - 1);
    media::WriteProjectAvi(project_, path.toStdString(),
                           [&command](int k) { command.beforeItem(k); });
}

}  // namespace rw::ui
