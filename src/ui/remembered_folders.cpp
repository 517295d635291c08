/*
 * Stores and reads back the last folder used for each picker caption, in an INI settings file, and
 * keeps one program-wide instance for the pickers. Each call opens the file afresh, so nothing is
 * cached between calls.
 */
#include "ui/remembered_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <optional>

namespace rw::ui {
namespace {

std::optional<RememberedFolders>& pickerFolders() {
    // A function-local static, empty until RememberPickerFoldersIn fills it; a later call replaces
    // it.
    static std::optional<RememberedFolders> folders;
    return folders;
}

}  // namespace

RememberedFolders::RememberedFolders(QString settingsFile, QString group)
    : settingsFile_(std::move(settingsFile)), group_(std::move(group)) {}

QString RememberedFolders::key(const QString& caption) const {
    // A slash would open a subgroup of its own.
    QString name = caption;
    name.replace('/', '_').replace('\\', '_');
    // Group "Main" and caption "Open a/b" give the key "Main/Folders/Open a_b".
    return group_ + QStringLiteral("/Folders/") + name;
}

QString RememberedFolders::startFolder(const QString& caption, const QString& given) const {
    if (!given.isEmpty()) {
        return given;
    }
    const QSettings settings(settingsFile_, QSettings::IniFormat);
    const QString folder = settings.value(key(caption)).toString();
    // A remembered folder that has since been deleted or renamed gives empty, leaving the dialog
    // to its own default.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString RememberedFolders::startPath(const QString& caption, const QString& given) const {
    // Anything with a separator is kept as a full path; only a bare file name is placed in the
    // remembered folder.
    if (given.contains('/') || given.contains(QDir::separator())) {
        return given;
    }
    const QString folder = startFolder(caption, QString());
    if (folder.isEmpty()) {
        return given;
    }
    // Folder /data/pics and given out.png give /data/pics/out.png.
    return given.isEmpty() ? folder : QDir(folder).filePath(given);
}

void RememberedFolders::remember(const QString& caption, const QString& chosen, Chosen kind) const {
    if (chosen.isEmpty()) {
        return;
    }
    // For a file, absolutePath drops the file name; for a folder, the whole absolute path is kept.
    const QString folder = kind == Chosen::Folder ? QFileInfo(chosen).absoluteFilePath()
                                                  : QFileInfo(chosen).absolutePath();
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.setValue(key(caption), QDir::cleanPath(folder));
    // sync writes at once, so the next picker opened sees the new folder.
    settings.sync();
}

void RememberPickerFoldersIn(const QString& settingsFile, const QString& group) {
    pickerFolders().emplace(settingsFile, group);
}

const RememberedFolders* PickerFolders() {
    return pickerFolders() ? &*pickerFolders() : nullptr;
}

}  // namespace rw::ui
