#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "ui/image_files.h"
#include "ui/picture_fit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QToolButton;

namespace rw::ui {

class FolderBrowser;

// "Add an images series": browse folders, pick image files into an ordered
// list. Made once and kept, so the folder, the filter and a list not yet
// added stay between openings.
class TForm22 : public QDialog {
    Q_OBJECT
public:
    // The preview's size in pixels.
    static constexpr int kPreviewWidth = 200;
    static constexpr int kPreviewHeight = 151;

    explicit TForm22(QWidget* parent = nullptr);

    // The chosen list: full paths, in order, duplicates allowed.
    QStringList chosenFiles() const;
    // Empties the chosen list (after the caller added it to the project).
    void clearChosen();

    // Moves the folder list to `folder` (or its nearest existing parent) and
    // lists its files.
    void setFolder(const QString& folder);
    // The current folder as a full path, as Label1 reports it.
    QString folder() const;

    // folder + "/" + name, with one trailing "/" of the folder dropped first,
    // so the root gives "/a.png".
    static QString JoinFolderAndFile(const QString& folder, const QString& name) {
        return ui::JoinFolderAndFile(folder, name);
    }
    // The size a picture is shown at in the preview: unchanged when it fits,
    // else fitted whole with its aspect ratio kept.
    static QSize PreviewSize(QSize picture) {
        return FitSize(picture, {kPreviewWidth, kPreviewHeight});
    }

    // What the preview shows; null when empty.
    const QImage& previewImage() const { return preview_; }

    void SpeedButton3Click();
    void SpeedButton4Click();
    void FileListBox1Click();
    void Timer1Timer();

    QComboBox* DriveComboBox() const;
    QListWidget* DirectoryListBox() const;
    QLabel* Label1() const { return Label1_; }
    QComboBox* FilterComboBox1() const { return FilterComboBox1_; }
    QListWidget* FileListBox1() const { return FileListBox1_; }
    QLabel* ImageEn1() const { return ImageEn1_; }
    QCheckBox* CheckBox15() const { return CheckBox15_; }
    QToolButton* SpeedButton3() const { return SpeedButton3_; }
    QToolButton* SpeedButton4() const { return SpeedButton4_; }
    QListWidget* ListBox1() const { return ListBox1_; }
    QPushButton* JvXPButton1() const { return JvXPButton1_; }
    QPushButton* JvXPButton2() const { return JvXPButton2_; }
    QTimer* Timer1() const { return Timer1_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void listFiles();
    void showPreview(const QImage& image);

    FolderBrowser* browser_ = nullptr;  // DriveComboBox and DirectoryListBox
    QLabel* folderCaption_ = nullptr;   // the current folder, for the user to see
    QLabel* Label1_ = nullptr;
    QComboBox* FilterComboBox1_ = nullptr;
    QListWidget* FileListBox1_ = nullptr;
    QLabel* ImageEn1_ = nullptr;
    QCheckBox* CheckBox15_ = nullptr;
    QToolButton* SpeedButton3_ = nullptr;
    QToolButton* SpeedButton4_ = nullptr;
    QListWidget* ListBox1_ = nullptr;
    QPushButton* JvXPButton1_ = nullptr;
    QPushButton* JvXPButton2_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QImage preview_;
};

}  // namespace rw::ui
