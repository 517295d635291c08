/*
 * Tests SaveWindowPlacement and RestoreWindowPlacement against an INI file in a temporary folder,
 * keyed by the window's object name. Each test saves from one dialog, lets it be destroyed, and
 * restores into a fresh dialog with the same name, so only the settings carry the placement
 * across. It checks that a plain geometry comes back exactly, that the maximised state is kept,
 * that a name with nothing saved is left untouched, and that a window saved off every screen comes
 * back on the primary screen at no less than its minimum size.
 */
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

namespace rw::ui {
namespace {

class WindowPlacementTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The primary screen's usable area, from which the tests choose and check positions.
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Every saved and restored dialog gets this name, so the next dialog reads what the last one
    // wrote; an invalid minimum leaves the dialog's own.
    static void named(QDialog& window, QSize minimum = {}) {
        window.setObjectName("SplitForm");
        if (minimum.isValid()) {
            window.setMinimumSize(minimum);
        }
    }

    QTemporaryDir dir_;
    // Declared after dir_, so the folder exists before the settings file path is taken from it.
    QSettings settings_{dir_.filePath("settings.ini"), QSettings::IniFormat};
};

TEST_F(WindowPlacementTest, AWindowComesBackWhereItWasLeft) {
    // Offsets of 20 and 30 from the area's corner keep the window inside the usable area.
    const QRect left = screenArea().adjusted(20, 30, 0, 0);
    const QRect where(left.topLeft(), QSize(300, 200));
    {
        QDialog window;
        named(window);
        window.setGeometry(where);
        SaveWindowPlacement(settings_, window);
    }
    QDialog other;
    other.setObjectName("MotionDetForm");
    const QRect untouched = other.geometry();
    // A different object name finds nothing, so the call reports false and must leave the geometry
    // as it was.
    EXPECT_FALSE(RestoreWindowPlacement(settings_, other)) << "nothing saved under its name";
    EXPECT_EQ(other.geometry(), untouched);

    QDialog again;
    named(again);
    ASSERT_TRUE(RestoreWindowPlacement(settings_, again));
    EXPECT_EQ(again.geometry(), where);
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowPlacementTest, AMaximisedWindowComesBackMaximised) {
    {
        QDialog window;
        named(window);
        window.setWindowState(Qt::WindowMaximized);
        SaveWindowPlacement(settings_, window);
    }
    QDialog again;
    named(again);
    ASSERT_TRUE(RestoreWindowPlacement(settings_, again));
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowPlacementTest, AWindowOffTheScreenComesBackOnItAtLeastItsMinimumSize) {
    const QRect area = screenArea();
    {
        QDialog window;
        named(window);
        // Placed 500 pixels past the area's right and bottom edges, so the saved window is off the
        // screen.
        window.setGeometry(area.right() + 500, area.bottom() + 500, 100, 50);
        SaveWindowPlacement(settings_, window);
    }
    // Its screen has gone and its place is off every screen there is.
    settings_.setValue("Windows/SplitForm/Screen", "a screen that has gone");
    // The first minimum is larger than the saved 100 x 50, so the size grows to it; the second is
    // wider than the screen, so the width follows the minimum while the height keeps the saved 50,
    // which is above the minimum of 10.
    const struct {
        QSize minimum;
        QSize size;
    } cases[] = {
        {{320, 240}, {320, 240}},
        {{area.width() + 100, 10}, {area.width() + 100, 50}},
    };
    for (const auto& c : cases) {
        QDialog again;
        named(again, c.minimum);
        ASSERT_TRUE(RestoreWindowPlacement(settings_, again));
        EXPECT_EQ(again.size(), c.size);
        // A window wider than the area cannot fit, so only its left edge is checked.
        if (c.size.width() <= area.width()) {
            EXPECT_TRUE(area.contains(again.geometry()))
                << again.geometry().x() << "," << again.geometry().y();
        } else {
            EXPECT_EQ(again.geometry().left(), area.left()) << "the corner stays on the screen";
        }
    }
}

}  // namespace
}  // namespace rw::ui
