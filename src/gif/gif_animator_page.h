#pragma once

#include <QString>
#include <QWidget>

#include "core/frames/frame_store.h"
#include "core/gif/gif_project.h"
#include "core/rules/command_enabling.h"
#include "gif/gif_page_commands.h"
#include "gif/gif_page_controls.h"
#include "gif/gif_page_output.h"
#include "ui/save_frames_to_folder.h"

class QToolButton;

namespace rw::ui {

class ImageSeriesDialog;

// The "GIF animator" page: the animation project's frame list, its frame
// view and the commands that build the project. The page owns the project and
// wires its controls to its commands and output commands.
class GifAnimatorPage : public QWidget {
    Q_OBJECT
public:
    using ModalRunner = GifPageCommands::ModalRunner;

    GifAnimatorPage(FrameStore& store, FrameResolution resolution, ModalRunner runModal,
                    OutputLink output, QWidget* parent = nullptr);
    ~GifAnimatorPage() override;

    int frameCount() const;
    // Selected project entry, -1 when none is.
    int selectedIndex() const;
    GifProject& project() { return project_; }

    // Brings the labels and the global size fields in line with the project
    // after it was changed from outside the page.
    void projectChanged();
    // The enabled states the main window's timer computed for this page's buttons.
    void applyCommandStates(const CommandStates& states);

    // Opens the GIF at `path` into the project, as Open GIF does once its file is chosen.
    void openGifFile(const QString& path) { commands_.openGifFile(path); }
    // Appends the picture files to the project in order (see GifPageCommands).
    void addImageFiles(const QStringList& paths) { commands_.addImageFiles(paths); }

    const GifPageControls& controls() const { return controls_; }
    GifPageCommands& commands() { return commands_; }
    GifPageOutput& output() { return output_; }
    QToolButton* button(const char* name) const { return controls_.button(name); }
    ImageSeriesDialog* seriesDialog() const { return seriesDialog_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectHandlers();

    GifProject project_;
    // The last GIF chosen in the Open GIF dialog; Save GIF proposes its name.
    QString lastOpenedGif_;
    ImageSeriesDialog* seriesDialog_ = nullptr;
    GifPageControls controls_;
    GifPageCommands commands_;
    GifPageOutput output_;
};

}  // namespace rw::ui
