#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "app/main_window.h"
#include "core/image/image.h"
#include "qt_printers.h"
#include "scripted_user_dialogs.h"

namespace rw::test {

// Enabled state of the four buttons under the frame list.
struct StoreButtons {
    bool removeMarked, removeAll, print, save;
    friend bool operator==(const StoreButtons&, const StoreButtons&) = default;
};

StoreButtons storeButtons(const ui::MainWindow& window);

// A main window over a temporary documents folder and settings file, with
// scripted dialogs and counted beeps.
class MainWindowFixture : public ::testing::Test {
protected:
    ui::ShellEnvironment environment() {
        return {dir.path() + "/Documents", dir.path() + "/settings.ini", [this] { ++beeps; }};
    }

    std::unique_ptr<ui::MainWindow> openWindow() {
        return std::make_unique<ui::MainWindow>(environment());
    }

    // A picture of one flat colour, so frames can be told apart.
    static Image flatImage(int width, int height, std::uint8_t grey) {
        Image image(width, height);
        image.fill(grey, grey, grey);
        return image;
    }

    void appendFrames(ui::MainWindow& window, int count, const QString& prefix = "frame") {
        for (int i = 0; i < count; ++i) {
            window.AppendFrame(flatImage(64 + i, 48, static_cast<std::uint8_t>(40 * i)),
                               prefix + QString::number(i));
        }
    }

    QTemporaryDir dir;
    ScriptedUserDialogs dialogs;
    int beeps = 0;
};

}  // namespace rw::test
