/*
 * Keeps a drive combo and a folder list in step with one current folder. setFolder is the only
 * path that changes it: it resolves the path to a folder that exists, selects the drive holding
 * it, refills the list and emits folderChanged. Both lists keep absolute paths in Qt::UserRole,
 * and activating an entry in either calls setFolder with that path, through Handler so that errors
 * are shown.
 */
#include "ui/folder_browser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "ui/handler.h"
#include "ui/image_files.h"

namespace rw::ui {
namespace {

const char* const kParentEntry = "..";

}  // namespace

FolderBrowser::FolderBrowser(QWidget* parent)
    : QObject(parent), drives_(new QComboBox(parent)), folders_(new QListWidget(parent)) {
    drives_->setObjectName("DriveComboBox");
    folders_->setObjectName("DirectoryListBox");
    folders_->setToolTip("Double-click a folder to open it");
    connect(drives_, &QComboBox::activated, this,
            Handler([this](int index) { setFolder(drives_->itemData(index).toString()); }));
    connect(folders_, &QListWidget::itemActivated, this, Handler([this](QListWidgetItem* item) {
                setFolder(item->data(Qt::UserRole).toString());
            }));
    fillDrives();
}

void FolderBrowser::setFolder(const QString& folder) {
    // cleanPath removes "." and ".." segments and doubled separators.
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // A folder removed meanwhile: its nearest parent that is still there.
    while (!QFileInfo(path).isDir() && path != QDir::rootPath()) {
        // Climbs one level per step; "/a/b/c" where only "/a" exists goes "/a/b", then "/a". The
        // root check ends the loop.
        path = QFileInfo(path).absolutePath();
    }
    folder_ = path;
    selectDriveOf(folder_);
    listFolders();
    emit folderChanged(folder_);
}

// There are no drive letters here: the "drives" are the root, the mounted
// volumes and the home folder.
void FolderBrowser::fillDrives() {
    // The root is placed first; the sort below starts after it so that it stays at the top.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            roots << volume.rootPath();
        }
    }
    roots << QDir::homePath();
    // removeDuplicates keeps the first copy, so a volume mounted at the root does not move the
    // root entry.
    roots.removeDuplicates();
    std::sort(roots.begin() + 1, roots.end());
    for (const QString& root : std::as_const(roots)) {
        drives_->addItem(root, root);
    }
}

// The entry holding the folder: the longest root that is a prefix of it.
void FolderBrowser::selectDriveOf(const QString& folder) {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives_->count(); ++i) {
        const QString root = drives_->itemData(i).toString();
        // The "/" suffix stops "/data" from claiming "/data2/x"; "/" holds every path.
        const bool holds = folder == root || root == "/" || folder.startsWith(root + '/');
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    // With no matching root, best stays -1 and the combo shows no selection.
    drives_->setCurrentIndex(best);
}

void FolderBrowser::listFolders() {
    folders_->clear();
    const QDir dir(folder_);
    // The root has no parent, so it gets no ".." entry.
    if (!dir.isRoot()) {
        auto* up = new QListWidgetItem(kParentEntry, folders_);
        up->setData(Qt::UserRole, QFileInfo(dir.absolutePath()).absolutePath());
        up->setIcon(folders_->style()->standardIcon(QStyle::SP_FileDialogToParent));
    }
    const QIcon icon = folders_->style()->standardIcon(QStyle::SP_DirIcon);
    // Hidden and system folders are listed as well, sorted by name ignoring case.
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(icon, name, folders_);
        // JoinFolderAndFile avoids a double slash when the current folder is the root.
        item->setData(Qt::UserRole, JoinFolderAndFile(folder_, name));
    }
}

}  // namespace rw::ui
