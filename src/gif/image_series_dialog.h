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
class ImageSeriesDialog : public QDialog {
    Q_OBJECT
public:
    // The preview's size in pixels.
    static constexpr int kPreviewWidth = 200;
    static constexpr int kPreviewHeight = 151;

    explicit ImageSeriesDialog(QWidget* parent = nullptr);

    // The chosen list: full paths, in order, duplicates allowed.
    QStringList chosenFiles() const;
    // Empties the chosen list (after the caller added it to the project).
    void clearChosen();

    // Moves the folder list to `folder` (or its nearest existing parent) and
    // lists its files.
    void setFolder(const QString& folder);
    // The current folder as a full path, as its hidden label reports it.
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

    void addSelectedFiles();
    void removeSelectedEntries();
    void previewSelectedFile();
    void onListButtonsTick();

    QComboBox* driveList() const;
    QListWidget* folderList() const;
    QLabel* currentFolderLabel() const { return currentFolderLabel_; }
    QComboBox* filterList() const { return filterList_; }
    QListWidget* fileList() const { return fileList_; }
    QLabel* previewBox() const { return previewBox_; }
    QCheckBox* antialiasingCheck() const { return antialiasingCheck_; }
    QToolButton* addToListButton() const { return addToListButton_; }
    QToolButton* removeFromListButton() const { return removeFromListButton_; }
    QListWidget* chosenList() const { return chosenList_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QTimer* listButtonsTimer() const { return listButtonsTimer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void listFiles();
    void showPreview(const QImage& image);

    FolderBrowser* browser_ = nullptr;  // the drive and folder lists
    QLabel* folderCaption_ = nullptr;   // the current folder, for the user to see
    QLabel* currentFolderLabel_ = nullptr;
    QComboBox* filterList_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QLabel* previewBox_ = nullptr;
    QCheckBox* antialiasingCheck_ = nullptr;
    QToolButton* addToListButton_ = nullptr;
    QToolButton* removeFromListButton_ = nullptr;
    QListWidget* chosenList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* listButtonsTimer_ = nullptr;
    QImage preview_;
};

}  // namespace rw::ui
