/*
 * Implements UserDialogs with Qt's message boxes and file dialogs, parented to the active window
 * and titled with the application's display name. When the program has set up remembered folders,
 * the file and folder pickers start from them. Each picker then records the folder of what the
 * user picked, under its caption or the save options' folder key. Pickers of the same caption
 * therefore reopen where the user left off.
 */
#include "ui/qt_user_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <type_traits>

#include "ui/palette_dialog.h"
#include "ui/remembered_folders.h"

namespace rw::ui {
namespace {

QWidget* dialogParent() {
    // activeWindow may be null, and then the boxes have no parent.
    return QApplication::activeWindow();
}

QString title() {
    return QApplication::applicationDisplayName();
}

QString StartFolder(const QString& caption, const QString& given) {
    const RememberedFolders* folders = PickerFolders();
    // Without remembered folders, a picker starts at exactly what the caller gave.
    return folders != nullptr ? folders->startFolder(caption, given) : given;
}

QString StartPath(const QString& caption, const QString& given) {
    const RememberedFolders* folders = PickerFolders();
    return folders != nullptr ? folders->startPath(caption, given) : given;
}

// Returns `chosen` after keeping its folder for the next picker of this caption.
template <typename Choice>
Choice Remembered(const QString& caption, Choice chosen, RememberedFolders::Chosen kind) {
    if (const RememberedFolders* folders = PickerFolders(); folders != nullptr) {
        // A multi-file choice remembers the folder of its first file; an empty list passes an
        // empty text, which remember ignores.
        if constexpr (std::is_same_v<Choice, QStringList>) {
            folders->remember(caption, chosen.isEmpty() ? QString() : chosen.constFirst(), kind);
        } else {
            folders->remember(caption, chosen, kind);
        }
    }
    // The choice is returned unchanged, whether or not it was cancelled.
    return chosen;
}

}  // namespace

void QtUserDialogs::information(const QString& text) {
    QMessageBox::information(dialogParent(), title(), text);
}

bool QtUserDialogs::confirm(const QString& text, DefaultAnswer byDefault) {
    // DefaultAnswer sets the button Enter presses; any close other than Yes counts as No.
    const auto defaultButton = byDefault == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No;
    return QMessageBox::question(dialogParent(), title(), text, QMessageBox::Yes | QMessageBox::No,
                                 defaultButton) == QMessageBox::Yes;
}

void QtUserDialogs::warning(const QString& text) {
    QMessageBox::warning(dialogParent(), title(), text, QMessageBox::Yes);
}

void QtUserDialogs::error(const QString& text) {
    QMessageBox::critical(dialogParent(), title(), text);
}

QString QtUserDialogs::openFile(const QString& caption, const QString& folder,
                                const QString& filter) {
    return Remembered(
        caption,
        QFileDialog::getOpenFileName(dialogParent(), caption, StartFolder(caption, folder), filter),
        RememberedFolders::Chosen::File);
}

QStringList QtUserDialogs::openFiles(const QString& caption, const QString& folder,
                                     const QString& filter) {
    return Remembered(caption,
                      QFileDialog::getOpenFileNames(dialogParent(), caption,
                                                    StartFolder(caption, folder), filter),
                      RememberedFolders::Chosen::File);
}

QString QtUserDialogs::saveFile(const QString& caption, const QString& path, const QString& filter,
                                const SaveFileOptions& options) {
    const QString key = options.folderKey.isEmpty() ? caption : options.folderKey;
    // A dialog object is used here instead of the static call, so that the suffix options can be
    // set and the chosen filter followed.
    QFileDialog dialog(dialogParent(), caption, StartPath(key, path), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (options.suffixFromFilter) {
        // The format picked names the extension of a name typed without one.
        const auto follow = [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(FilterSuffix(filter));
        };
        // This is applied once for the filter selected at start, then again on each filter switch,
        // and it overrides the defaultSuffix set just above.
        follow(dialog.selectedNameFilter());
        // The dialog is the receiver context, so the connection ends with the dialog and the
        // lambda's reference to it never dangles.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    // The Qt option is the inverse of confirmReplace, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmReplace);
    // On cancel or an empty selection, nothing is remembered and the caller gets an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // The path is remembered under key rather than the caption, so it matches the key StartPath
    // read.
    return Remembered(key, dialog.selectedFiles().constFirst(), RememberedFolders::Chosen::File);
}

QString QtUserDialogs::folder(const QString& caption, const QString& start) {
    return Remembered(
        caption,
        QFileDialog::getExistingDirectory(dialogParent(), caption, StartFolder(caption, start)),
        RememberedFolders::Chosen::Folder);
}

std::optional<QColor> QtUserDialogs::colour(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, dialogParent());
    // QColorDialog answers a cancel with an invalid colour.
    if (!c.isValid()) {
        return std::nullopt;
    }
    return c;
}

std::optional<QColor> QtUserDialogs::paletteColour(const QList<QColor>& palette,
                                                   const QColor& initial) {
    PaletteDialog dialog(palette, initial, dialogParent());
    // The result of exec is not needed: chosen() is empty unless a swatch was clicked.
    dialog.exec();
    return dialog.chosen();
}

}  // namespace rw::ui
