#include "app/application.h"

#include <exception>

#include "core/base/version.h"
#include "ui/user_dialogs.h"

namespace rw::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(kProductName);
    setApplicationDisplayName(kProductName);
    setApplicationVersion(kVersion);
    setOrganizationName("ZEK");
    // Lets the desktop match the windows to the installed entry and its icon.
    setDesktopFileName("io.github.reelwright.Reelwright");
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return false;
}

}  // namespace rw::ui
