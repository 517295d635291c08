/*
 * Checks that windows reopen where they were left, using the settings file the fixture points at.
 * For the main window, a window is closed by letting it go out of scope and then reopened to
 * compare its geometry. Then a too-small, off-screen rectangle is written straight into the
 * settings, and the reopened window must come back at its minimum size and on the screen. For tool
 * windows, the modal runner is swapped so that each open records where the window was shown and
 * then moves it, as a user would.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <vector>

#include "app/app_settings.h"
#include "core/rules/main_window_geometry.h"
#include "main_window_fixture.h"

namespace rw::test {
namespace {

using WindowPlacesTest = MainWindowFixture;

QRect screenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST_F(WindowPlacesTest, TheMainWindowOpensWhereItWasClosedAndNeverBelowItsMinimum) {
    const QRect area = screenArea();
    const QRect left(area.topLeft() + QPoint(0, 10), QSize(kMainWindowMinWidth, 520));
    {
        // The window is dropped at the end of this block, and the geometry it closes with is what
        // the next open must return.
        auto w = openWindow();
        w->setGeometry(left);
    }
    EXPECT_EQ(openWindow()->geometry(), left);

    // A place saved too small and off the screen comes back whole and on it.
    {
        QSettings settings(environment().settingsFile, QSettings::IniFormat);
        // The saved rectangle lies 900 pixels right of the usable area and is only 300x200, so
        // both clamping to the screen and the minimum size are exercised.
        settings.setValue(ui::SettingsRoot() + "/Windows/Form1/Geometry",
                          QRect(area.right() + 900, area.top(), 300, 200));
        settings.remove(ui::SettingsRoot() + "/Windows/Form1/FrameGeometry");
    }
    const auto w = openWindow();
    EXPECT_EQ(w->size(), QSize(kMainWindowMinWidth, kMainWindowMinHeight));
    EXPECT_TRUE(area.contains(w->geometry()));
}

TEST_F(WindowPlacesTest, AToolWindowOpensWhereTheLastOfItsKindWasLeft) {
    auto w = openWindow();
    const QRect moved(screenArea().topLeft() + QPoint(30, 40), QSize(500, 330));
    std::vector<std::pair<QString, QRect>> shown;
    // As the default runner does, with the user moving the window in place of exec().
    w->setModalRunner([&](QDialog& window) {
        w->runPlaced(window, [&](QDialog& open) {
            shown.emplace_back(open.objectName(), open.geometry());
            open.setGeometry(moved);
        });
    });

    w->openAviSplitter();
    w->openAviSplitter();
    w->openAviExport();
    ASSERT_EQ(shown.size(), 3U);
    // The first splitter open has no saved place yet, so it is not at `moved`; the second open
    // finds the place where the first was left.
    EXPECT_NE(shown[0].second, moved);
    EXPECT_EQ(shown[1], std::make_pair(QString("SplitForm"), moved));
    EXPECT_NE(shown[2].second, moved) << "another window keeps its own place";

    const QSettings settings(environment().settingsFile, QSettings::IniFormat);
    EXPECT_EQ(settings.value(ui::SettingsRoot() + "/Windows/SplitForm/Geometry").toRect(), moved);
}

}  // namespace
}  // namespace rw::test
