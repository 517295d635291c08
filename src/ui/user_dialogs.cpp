#include "ui/user_dialogs.h"

#include "ui/qt_user_dialogs.h"

namespace rw::ui {
namespace {

UserDialogs* installed = nullptr;

}  // namespace

UserDialogs& UserDialogs::instance() {
    static QtUserDialogs real;
    return installed ? *installed : real;
}

void UserDialogs::install(UserDialogs* dialogs) {
    installed = dialogs;
}

void ShowError(const std::exception& e) {
    UserDialogs::instance().error(QString::fromStdString(e.what()));
}

}  // namespace rw::ui
