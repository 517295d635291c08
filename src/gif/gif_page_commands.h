#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/append_frame.h"

class QDialog;

namespace rw {
class FrameStore;
class GifProject;
}  // namespace rw

namespace rw::ui {

class GifPageControls;
class ImageSeriesDialog;

// The GIF animator page's commands: what each button, field and click does to
// the project, and the frame view kept in line with it.
class GifPageCommands {
public:
    using ModalRunner = std::function<void(QDialog& window)>;

    // `lastOpenedGif` is where Open GIF notes the file it opened.
    GifPageCommands(GifProject& project, GifPageControls& controls, FrameStore& store,
                    FrameResolution resolution, ImageSeriesDialog& seriesDialog,
                    ModalRunner runModal, QString& lastOpenedGif);

    // The frame view shows the selected frame on the global canvas.
    void showSelectedFrame();
    void loadCapturedFrames();     // Loads a captured frames into GIF project
    void copyFramesToFrameList();  // Captures an images
    void openGif();
    // Opens the GIF at `path` into the project, as Open GIF does once its file is chosen.
    void openGifFile(const QString& path);
    void copyCanvas();
    void pasteOverSelected();
    void moveFrameUp();
    void moveFrameDown();
    void addImage();
    void addImageSeries();
    // Appends the picture files to the project in order, as the series dialog's
    // list is added; the first sets the global size of an empty project.
    void addImageFiles(const QStringList& paths);
    void addBlankImage();
    void removeSelectedFrame();
    void removeAllFrames();
    // Inserts the steps of the chosen transition after the selected frame.
    void addTransition();
    void showTransitionSample();
    void chooseBackgroundColour();
    void onPipetteToggled();
    void onFrameViewPressed(QPoint position);
    void onOffsetStepped();
    void onLeftOffsetChanged();
    void onTopOffsetChanged();
    void onGlobalSizeChanged();
    void onFrameDelayChanged();

private:
    // The list, the size and delay fields and the view after a GIF was opened (or not).
    void refreshAfterOpen();

    GifProject& project_;
    GifPageControls& controls_;
    FrameStore& store_;
    // The resolution the project's frames are stored with.
    FrameResolution resolution_;
    ImageSeriesDialog& seriesDialog_;
    ModalRunner runModal_;
    QString& lastOpenedGif_;
};

}  // namespace rw::ui
