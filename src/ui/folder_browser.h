#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QListWidget;
class QWidget;

namespace rw::ui {

// The drive list and the folder list of the picture pickers. The drive list
// holds the root, the mounted volumes and the home folder; the folder list the
// current folder's sub-folders, under ".." to go up. Activating a folder
// (double-click or Enter) or a drive opens it.
class FolderBrowser : public QObject {
    Q_OBJECT
public:
    // Makes the two lists, named "DriveComboBox" and "DirectoryListBox", as
    // children of `parent` for its layout; starts at no folder.
    explicit FolderBrowser(QWidget* parent);

    QComboBox* drives() const { return drives_; }
    QListWidget* folders() const { return folders_; }

    // The current folder as a clean absolute path.
    const QString& folder() const { return folder_; }
    // Opens `folder`, or its nearest existing parent when it is gone, and
    // reports folderChanged.
    void setFolder(const QString& folder);

signals:
    void folderChanged(const QString& folder);

private:
    void fillDrives();
    void selectDriveOf(const QString& folder);
    void listFolders();

    QComboBox* drives_;
    QListWidget* folders_;
    QString folder_;
};

}  // namespace rw::ui
