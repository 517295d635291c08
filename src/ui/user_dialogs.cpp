/*
 * Holds the switch between the real Qt dialogs and installed ones, along with the suffix helpers
 * that save pickers use.
 */
#include "ui/user_dialogs.h"

#include <QFileInfo>

#include "ui/qt_user_dialogs.h"

namespace rw::ui {
namespace {

UserDialogs* installed = nullptr;

}  // namespace

UserDialogs& UserDialogs::instance() {
    // The real dialogs are constructed on the first call, even when other dialogs are installed.
    static QtUserDialogs real;
    return installed ? *installed : real;
}

void UserDialogs::install(UserDialogs* dialogs) {
    installed = dialogs;
}

QString FilterSuffix(const QString& nameFilter) {
    // The patterns are inside the last parentheses, or the whole text.
    QString patterns = nameFilter;
    const qsizetype open = nameFilter.lastIndexOf('(');
    const qsizetype close = nameFilter.lastIndexOf(')');
    // When there is no closing parenthesis after the last opening one, the whole text is searched,
    // as in "*.png *.jpg".
    if (open >= 0 && close > open) {
        patterns = nameFilter.mid(open + 1, close - open - 1);
    }
    // Only the first pattern counts: "Images (*.jpg *.png)" gives "jpg".
    const QString first = patterns.split(' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith("*.")) {
        return {};
    }
    const QString suffix = first.mid(2);
    // A wildcard in the suffix, as in "*.t?f", gives no suffix.
    return suffix.contains('*') || suffix.contains('?') ? QString() : suffix;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    // The dot test looks only at the file name, so a dot in a folder name does not count, and a
    // name that already has any extension is left alone.
    if (suffix.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains('.')) {
        return path;
    }
    return path + "." + suffix;
}

void ShowError(const std::exception& e) {
    UserDialogs::instance().error(QString::fromStdString(e.what()));
}

}  // namespace rw::ui
