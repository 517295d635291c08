/*
 * Gives video tests a real clip file. Once per suite it runs an ffmpeg command that writes a
 * 3-second test pattern into a temporary folder, and every test is skipped when that command
 * fails. openVideo opens a path in a VideoWindow that passes each picture and its caption to the
 * main window's AppendFrame.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "main_window_fixture.h"
#include "video/video_window.h"

namespace rw::test {

// The main window with a 3-second clip of 160 x 120 at 25 frames per second
// (a key frame every second), made once per test suite.
class VideoClipFixture : public MainWindowFixture {
protected:
    // Static pointers keep the clip and its folder across the tests of a suite until
    // TearDownTestSuite frees them; clipPath_ stays null unless ffmpeg returns 0.
    static void SetUpTestSuite() {
        clipFolder_ = new QTemporaryDir;
        const QString clip = clipFolder_->path() + "/clip.avi";
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=25 -t 3 "
            "-c:v mpeg4 -g 25 -y '" +
            clip.toStdString() + "'";
        if (std::system(command.c_str()) == 0) {
            clipPath_ = new QString(clip);
        }
    }
    static void TearDownTestSuite() {
        delete clipPath_;
        clipPath_ = nullptr;
        delete clipFolder_;
        clipFolder_ = nullptr;
    }
    void SetUp() override {
        if (!clipPath_) {
            GTEST_SKIP() << "the ffmpeg command cannot make the test clip";
        }
    }

    std::unique_ptr<ui::VideoWindow> openVideo(ui::MainWindow& main, const QString& path) {
        return std::make_unique<ui::VideoWindow>(
            path, main.frameResolution(), [&main](const Image& picture, const QString& caption) {
                main.AppendFrame(picture, caption);
            });
    }

    static inline QTemporaryDir* clipFolder_ = nullptr;
    static inline QString* clipPath_ = nullptr;
};

}  // namespace rw::test
