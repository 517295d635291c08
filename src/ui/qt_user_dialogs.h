/*
 * Declares the Qt-backed UserDialogs that UserDialogs::instance() returns when no other dialogs
 * are installed. It holds no state of its own; each call opens a modal Qt dialog and returns its
 * answer.
 */
#pragma once

#include "ui/user_dialogs.h"

namespace rw::ui {

// UserDialogs with Qt's message boxes and file, folder and colour dialogs, and the palette dialog.
class QtUserDialogs : public UserDialogs {
public:
    void information(const QString& text) override;
    // The default argument repeats the base's because default arguments follow the static type of
    // the call.
    bool confirm(const QString& text, DefaultAnswer byDefault = DefaultAnswer::No) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QStringList openFiles(const QString& caption, const QString& folder,
                          const QString& filter) override;
    QString saveFile(const QString& caption, const QString& path, const QString& filter,
                     const SaveFileOptions& options = {}) override;
    QString folder(const QString& caption, const QString& start) override;
    std::optional<QColor> colour(const QColor& initial) override;
    std::optional<QColor> paletteColour(const QList<QColor>& palette,
                                        const QColor& initial) override;
};

}  // namespace rw::ui
