/*
 * Checks that an output folder exists and, when it does not, asks through the installed
 * UserDialogs before making it.
 */
#include "ui/output_folder.h"

#include <QDir>

#include "ui/user_dialogs.h"

namespace rw::ui {

bool OfferToCreateFolder(const QString& directory) {
    if (QDir(directory).exists()) {
        return true;
    }
    if (!UserDialogs::instance().confirm(
            "The folder:\r\n" + directory +
            "\r\ndoes not exist. Do you want the folder to be created?")) {
        return false;
    }
    QDir().mkdir(directory);
    return true;
}

}  // namespace rw::ui
