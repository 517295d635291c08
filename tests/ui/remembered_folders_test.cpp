/*
 * Tests RememberedFolders, which keeps a start folder per picker caption in an INI file. The
 * fixture makes a temporary folder with clips and gifs subfolders and builds a new reader on each
 * call, so every check reads back what was written to the file. The tests cover start folders for
 * open pickers, start paths for save pickers, captions that contain slashes, and remembered
 * folders that have since been removed.
 */
#include "ui/remembered_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace rw::ui {
namespace {

class RememberedFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The subfolders must really exist, because a remembered folder that has gone is not
        // offered back.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("clips"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("gifs"));
    }
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // A fresh reader each time: what is remembered lives in the file.
    RememberedFolders folders() const { return {path("settings.ini"), "Software/Test"}; }

    QTemporaryDir dir_;
};

TEST_F(RememberedFoldersTest, PickersStartWhereTheirCaptionWasLastLeft) {
    EXPECT_EQ(folders().startFolder("Open video", {}), QString()) << "nothing remembered yet";

    // A chosen file remembers the folder it is in, while a chosen folder is remembered itself.
    folders().remember("Open video", path("clips/trip.avi"), RememberedFolders::Chosen::File);
    folders().remember("Output directory", path("gifs"), RememberedFolders::Chosen::Folder);
    // An empty path, as from a cancelled picker, leaves the earlier folder in place, so clips is
    // still offered below.
    folders().remember("Open video", {}, RememberedFolders::Chosen::File);  // cancelled

    EXPECT_EQ(folders().startFolder("Open video", {}), path("clips"));
    EXPECT_EQ(folders().startFolder("Output directory", {}), path("gifs"));
    EXPECT_EQ(folders().startFolder("Open GIF", {}), QString()) << "another caption";
    EXPECT_EQ(folders().startFolder("Open video", "/srv/media"), "/srv/media")
        << "the caller's folder wins";
}

TEST_F(RememberedFoldersTest, SavePickersPutABareNameIntoTheRememberedFolder) {
    const QString caption = "Print to PDF";
    EXPECT_EQ(folders().startPath(caption, "pages.pdf"), "pages.pdf") << "nothing remembered yet";
    folders().remember(caption, path("gifs/old.pdf"), RememberedFolders::Chosen::File);

    // No name gives the remembered folder alone, a bare name is placed in it, and a full path is
    // kept as given.
    const struct {
        QString given;
        QString start;
    } cases[] = {
        {{}, path("gifs")},
        {"pages.pdf", path("gifs/pages.pdf")},
        {path("clips/pages.pdf"), path("clips/pages.pdf")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folders().startPath(caption, c.given), c.start) << c.given.toStdString();
    }
}

TEST_F(RememberedFoldersTest, AFolderGoneOrACaptionWithSlashesIsHandled) {
    folders().remember("Split AVI: source/video", path("clips/a.avi"),
                       RememberedFolders::Chosen::File);
    EXPECT_EQ(folders().startFolder("Split AVI: source/video", {}), path("clips"));
    // Both captions are stored under the same key, so what was remembered under one is read back
    // under the other.
    EXPECT_EQ(folders().startFolder("Split AVI: source_video", {}), path("clips"))
        << "a slash is kept as an underscore";

    ASSERT_TRUE(QDir(path("clips")).removeRecursively());
    EXPECT_EQ(folders().startFolder("Split AVI: source/video", {}), QString())
        << "a folder that has gone is not offered";
}

}  // namespace
}  // namespace rw::ui
