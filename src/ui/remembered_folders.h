#pragma once

#include <QString>

namespace rw::ui {

// The folder each picker was last left in, by the picker's caption, kept in a
// settings file under "<group>/Folders/<caption>". A picker the caller gives a
// folder (or a path in one) starts there; one given nothing starts where the
// user last chose something in a picker of the same caption.
class RememberedFolders {
public:
    RememberedFolders(QString settingsFile, QString group);

    // The folder an open or folder picker starts in: `given` unless it is
    // empty, else the remembered folder while it still exists, else empty.
    QString startFolder(const QString& caption, const QString& given) const;
    // The path a save picker starts with: `given` when it names a folder, else
    // the name in `given` (if any) inside the remembered folder.
    QString startPath(const QString& caption, const QString& given) const;
    // Keeps the folder of what the user chose: `chosen` itself for a folder
    // picker, else the folder the chosen file is in. An empty choice (a
    // cancelled picker) keeps nothing.
    enum class Chosen { File, Folder };
    void remember(const QString& caption, const QString& chosen, Chosen kind) const;

private:
    QString key(const QString& caption) const;

    QString settingsFile_;
    QString group_;
};

// The remembered folders the real pickers use; none until the program names its
// settings file at start.
void RememberPickerFoldersIn(const QString& settingsFile, const QString& group);
const RememberedFolders* PickerFolders();

}  // namespace rw::ui
