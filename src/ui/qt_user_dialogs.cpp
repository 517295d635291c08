#include "ui/qt_user_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/palette_dialog.h"

namespace rw::ui {
namespace {

QWidget* dialogParent() {
    return QApplication::activeWindow();
}

QString title() {
    return QApplication::applicationDisplayName();
}

}  // namespace

void QtUserDialogs::information(const QString& text) {
    QMessageBox::information(dialogParent(), title(), text);
}

bool QtUserDialogs::confirm(const QString& text, DefaultAnswer byDefault) {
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
    return QFileDialog::getOpenFileName(dialogParent(), caption, folder, filter);
}

QStringList QtUserDialogs::openFiles(const QString& caption, const QString& folder,
                                     const QString& filter) {
    return QFileDialog::getOpenFileNames(dialogParent(), caption, folder, filter);
}

QString QtUserDialogs::saveFile(const QString& caption, const QString& path, const QString& filter,
                                const SaveFileOptions& options) {
    QFileDialog dialog(dialogParent(), caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmReplace);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString QtUserDialogs::folder(const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(dialogParent(), caption, start);
}

std::optional<QColor> QtUserDialogs::colour(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, dialogParent());
    if (!c.isValid()) {
        return std::nullopt;
    }
    return c;
}

std::optional<QColor> QtUserDialogs::paletteColour(const QList<QColor>& palette,
                                                   const QColor& initial) {
    PaletteDialog dialog(palette, initial, dialogParent());
    dialog.exec();
    return dialog.chosen();
}

}  // namespace rw::ui
