/*
 * Saves and restores a window's place in QSettings, in a group named after the window's object
 * name. Saving records the normal rectangle, an outer rectangle that adds the current frame
 * margins, the screen name and the maximised flag. Restoring turns the outer rectangle, the screen
 * list with the primary screen first, and the size limits widened by the frame into a rectangle
 * through PlaceSavedWindow. It then takes the frame off again to set the client geometry, and
 * applies maximisation last.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "core/rules/window_placement.h"

namespace rw::ui {
namespace {

// Windows with the same object name share one entry.
QString WindowGroup(const QWidget& window) {
    return QStringLiteral("Windows/") + window.objectName();
}

PlacementRect ToPlacement(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The screens with the primary one first.
std::vector<PlacementScreen> AvailableScreens() {
    std::vector<PlacementScreen> screens;
    // The primary screen can be null, for example when no screen is attached. The list then holds
    // only the others.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        screens.push_back(
            {primary->name().toStdString(), ToPlacement(primary->availableGeometry())});
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.push_back(
                {screen->name().toStdString(), ToPlacement(screen->availableGeometry())});
        }
    }
    return screens;
}

}  // namespace

void SaveWindowPlacement(QSettings& settings, const QWidget& window) {
    const bool enlarged = window.isMaximized() || window.isFullScreen();
    // A maximised or full-screen window stores its normal geometry when Qt has one, so restoring
    // does not bring back a screen-sized rectangle.
    const QRect normal =
        enlarged && window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    // The frame is measured on the window as it is; a maximised window's frame
    // is taken as that of its normal state.
    const QRect frame = window.frameGeometry();
    const QRect current = window.geometry();
    // Each side is pushed out by that side's frame margin. Geometry (100,130,800,600) with frame
    // (92,100,816,638) gives margins of -8, -30, +8 and +8, so outer is (92,100,816,638).
    const QRect outer =
        normal.adjusted(frame.left() - current.left(), frame.top() - current.top(),
                        frame.right() - current.right(), frame.bottom() - current.bottom());
    settings.beginGroup(WindowGroup(window));
    settings.setValue("Geometry", normal);
    settings.setValue("FrameGeometry", outer);
    settings.setValue("Screen", window.screen() != nullptr ? window.screen()->name() : QString());
    settings.setValue("Maximized", window.isMaximized());
    settings.endGroup();
}

bool RestoreWindowPlacement(QSettings& settings, QWidget& window) {
    settings.beginGroup(WindowGroup(window));
    const QRect client = settings.value("Geometry").toRect();
    QRect outer = settings.value("FrameGeometry").toRect();
    const QString screen = settings.value("Screen").toString();
    const bool maximized = settings.value("Maximized", false).toBool();
    settings.endGroup();
    // A missing Geometry value reads as a null rectangle, which is invalid.
    if (!client.isValid()) {
        return false;
    }
    // A frame that is missing or does not enclose the client is treated as having no thickness.
    if (!outer.isValid() || !outer.contains(client)) {
        outer = client;
    }
    // For the example saved above, these give 8, 30, 16 and 38.
    const int frameLeft = client.left() - outer.left();
    const int frameTop = client.top() - outer.top();
    const int frameWidth = outer.width() - client.width();
    const int frameHeight = outer.height() - client.height();

    const QSize least = window.minimumSize();
    const QSize most = window.maximumSize();
    // The limits are widened by the frame because the placement works on the outer rectangle.
    const PlacementRect placed =
        PlaceSavedWindow(ToPlacement(outer), screen.toStdString(), AvailableScreens(),
                         {least.width() + frameWidth, least.height() + frameHeight,
                          most.width() + frameWidth, most.height() + frameHeight});
    // The frame is taken off again: x 92+8, y 100+30, 816-16 wide, 638-38 high.
    window.setGeometry(placed.x + frameLeft, placed.y + frameTop, placed.width - frameWidth,
                       placed.height - frameHeight);
    if (maximized) {
        // Set after the geometry, so that un-maximising returns to the restored normal rectangle.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
    return true;
}

}  // namespace rw::ui
