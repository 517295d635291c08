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
class TAVIexportForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 427;
    static constexpr int kMinHeight = 400;
    // How much of the window's height is not the file list's and preview's.
    static constexpr int kBelowLists = 200;

    explicit TAVIexportForm(QWidget* parent = nullptr);

    // Opens `folder` (or its nearest existing parent) and lists its pictures.
    void setFolder(const QString& folder);
    QString folder() const;
    // The listed files as full paths, in list order.
    QStringList listedFiles() const;

    // Previews the file chosen in the list and grows the frame size to hold it.
    void FileListBox1Click();
    // Writes every listed file into an AVI the user names.
    void SpeedButton36Click();
    void Panel6DblClick();
    void SpeedButton28Click();
    // A press on the preview while the pipette is down takes the colour of the
    // picture's pixel at `position`, read as picture coordinates.
    void ImageDisplayMouseDown(QPoint position);

    QComboBox* DriveComboBox() const;
    QListWidget* DirectoryListBox() const;
    QComboBox* FilterComboBox1() const { return FilterComboBox1_; }
    QListWidget* FileListBox1() const { return FileListBox1_; }
    QGroupBox* AviParameters() const { return aviParameters_; }
    QSpinBox* SpinEdit6() const { return SpinEdit6_; }
    QSpinBox* SpinEdit7() const { return SpinEdit7_; }
    ColourSwatch* Panel6() const { return Panel6_; }
    QToolButton* SpeedButton28() const { return SpeedButton28_; }
    QLineEdit* Edit2() const { return Edit2_; }
    SpinButtons* UpDown1() const { return UpDown1_; }
    QPushButton* SpeedButton36() const { return SpeedButton36_; }
    QLabel* Label6() const { return Label6_; }
    QLabel* Label1() const { return Label1_; }
    PreviewView* ImageDisplay() const { return ImageDisplay_; }
    QProgressBar* Gauge1() const { return Gauge1_; }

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

    FolderBrowser* browser_ = nullptr;  // DriveComboBox and DirectoryListBox
    QLabel* folderCaption_ = nullptr;   // the current folder, for the user to see
    QComboBox* FilterComboBox1_ = nullptr;
    QListWidget* FileListBox1_ = nullptr;
    QGroupBox* aviParameters_ = nullptr;
    QSpinBox* SpinEdit6_ = nullptr;
    QSpinBox* SpinEdit7_ = nullptr;
    ColourSwatch* Panel6_ = nullptr;
    QToolButton* SpeedButton28_ = nullptr;
    QLineEdit* Edit2_ = nullptr;
    SpinButtons* UpDown1_ = nullptr;
    QPushButton* SpeedButton36_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label1_ = nullptr;
    PreviewView* ImageDisplay_ = nullptr;
    QProgressBar* Gauge1_ = nullptr;
    QCursor previewCursor_;  // the preview's own cursor, back after picking
    bool writing_ = false;
};

}  // namespace rw::ui
