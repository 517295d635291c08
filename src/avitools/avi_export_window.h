#pragma once

#include <QCursor>
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace rw::ui {

class ColourSwatch;
class FolderBrowser;
class PreviewView;
class SpinButtons;

// "Create AVI file from a series of image files": browse to a folder, preview
// its pictures and write all the listed ones, in list order, as the frames of
// an AVI movie of the chosen frame size, background colour and frame rate.
class AviExportWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 427;
    static constexpr int kMinHeight = 400;
    // How much of the window's height is not the file list's and preview's.
    static constexpr int kBelowLists = 200;

    explicit AviExportWindow(QWidget* parent = nullptr);

    // Opens `folder` (or its nearest existing parent) and lists its pictures.
    void setFolder(const QString& folder);
    QString folder() const;
    // The listed files as full paths, in list order.
    QStringList listedFiles() const;

    // Previews the file chosen in the list and grows the frame size to hold it.
    void previewCurrentFile();
    // Writes every listed file into an AVI the user names.
    void writeAvi();
    void chooseBackgroundColour();
    void onPipetteToggled();
    // A press on the preview while the pipette is down takes the colour of the
    // picture's pixel at `position`, read as picture coordinates.
    void onPreviewPressed(QPoint position);

    QComboBox* driveList() const;
    QListWidget* folderList() const;
    QComboBox* fileTypeFilter() const { return fileTypeFilter_; }
    QListWidget* fileList() const { return fileList_; }
    QGroupBox* aviParameters() const { return aviParameters_; }
    QSpinBox* frameWidthField() const { return frameWidthField_; }
    QSpinBox* frameHeightField() const { return frameHeightField_; }
    ColourSwatch* backgroundSwatch() const { return backgroundSwatch_; }
    QToolButton* pipetteButton() const { return pipetteButton_; }
    QLineEdit* frameRateField() const { return frameRateField_; }
    SpinButtons* frameRateSpinner() const { return frameRateSpinner_; }
    QPushButton* saveButton() const { return saveButton_; }
    QLabel* fileInfoLabel() const { return fileInfoLabel_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    PreviewView* previewView() const { return previewView_; }
    QProgressBar* progressBar() const { return progressBar_; }

public slots:
    // Ignored while a movie is being written: its handler still runs.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeParameters();
    void setTabOrder();
    void showFolder();
    void listFiles();
    void showZoom();
    void endPicking();

    FolderBrowser* browser_ = nullptr;  // driveList and folderList
    QLabel* folderCaption_ = nullptr;   // the current folder, for the user to see
    QComboBox* fileTypeFilter_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QGroupBox* aviParameters_ = nullptr;
    QSpinBox* frameWidthField_ = nullptr;
    QSpinBox* frameHeightField_ = nullptr;
    ColourSwatch* backgroundSwatch_ = nullptr;
    QToolButton* pipetteButton_ = nullptr;
    QLineEdit* frameRateField_ = nullptr;
    SpinButtons* frameRateSpinner_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QLabel* fileInfoLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    PreviewView* previewView_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QCursor previewCursor_;  // the preview's own cursor, back after picking
    bool writing_ = false;
};

}  // namespace rw::ui
