/*
 * Tests the undo step that copies frame files before an edit rewrites them, then puts the files
 * and their thumbnails back. A fixture fills a FrameStore in a temporary folder with three pattern
 * frames, and apply repeats the editor's order: begin a step, then keep each frame before
 * rewriting it with a 5x5 image. The tests check that only the last step is undone, that frames
 * removed since are skipped, and that the copies live in their own folder, which goes away with
 * its FrameUndo.
 */
#include "core/frames/frame_undo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/codecs/frame_file.h"
#include "core/frames/frame_edit.h"
#include "core/ops/thumbnail.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class FrameUndoTest : public testing::Test {
protected:
    void SetUp() override {
        // Widths 30, 31 and 32 make each original distinct, so a frame restored into the wrong
        // slot fails the equality checks.
        for (int i = 0; i < 3; ++i) {
            originals_.push_back(test::PatternImage(30 + i, 20, i));
            store_.AppendFrame(originals_.back(), 96, "frame" + std::to_string(i));
        }
    }

    // Keeps and rewrites the frames the way the editor applies.
    void apply(std::initializer_list<int> indices, const std::string& description) {
        undo_.begin(description);
        for (const int i : indices) {
            // keep must come before RewriteFrame: kept afterwards, the copy would hold the 5x5
            // image and undo would restore the edit.
            undo_.keep(store_, i);
            RewriteFrame(store_, i, test::PatternImage(5, 5, 9), 96);
        }
    }

    // Reads the frame's file from disk, so the checks see what undo wrote back and not only what
    // the store holds.
    Image stored(int index) const { return ReadFrameFile(store_.frameFile(index)).image; }
    static Image thumbnailOf(const Image& image) {
        return MakeThumbnail(image, kThumbnailWidth, kThumbnailHeight);
    }

    test::TempDir dir_;
    // Built from dir_, so it must stay declared after dir_, since members are constructed in
    // declaration order.
    FrameStore store_{dir_.path()};
    std::vector<Image> originals_;
    FrameUndo undo_;
};

TEST_F(FrameUndoTest, UndoPutsBackTheFilesAndThumbnailsOfTheLastApplyOnly) {
    EXPECT_FALSE(undo_.canUndo());
    apply({0}, "Resize on \"frame0\"");
    apply({1, 2}, "Brightness on all images");
    EXPECT_EQ(undo_.description(), "Brightness on all images");
    EXPECT_EQ(undo_.frameCount(), 2);

    EXPECT_EQ(undo_.undo(store_), (std::vector<int>{1, 2}));
    for (const int i : {1, 2}) {
        EXPECT_EQ(stored(i), originals_[i]);
        EXPECT_EQ(store_.thumbnail(i), thumbnailOf(originals_[i]));
    }
    EXPECT_EQ(stored(0).width(), 5) << "the apply before the last stays";
    EXPECT_FALSE(undo_.canUndo());
    EXPECT_EQ(undo_.undo(store_), std::vector<int>{});
}

TEST_F(FrameUndoTest, RemovedFramesAreLeftOutAndTheirCopiesLetGo) {
    apply({0, 1, 2}, "Flip on all images");
    store_.RemoveFrame(1, true);
    undo_.forgetRemovedFrames(store_);
    EXPECT_EQ(undo_.frameCount(), 2);

    store_.RemoveFrame(0, true);  // removed without being told: undo skips it
    // After frame 1 went, the store held originals 0 and 2; with original 0 also gone, only
    // original 2's copy still has a frame, now at index 0, so undo restores it at that index.
    EXPECT_EQ(undo_.undo(store_), std::vector<int>{0});
    EXPECT_EQ(stored(0), originals_[2]);
    EXPECT_EQ(store_.count(), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
        << "no copy was written into the work folder";

    apply({0}, "Crop");
    store_.RemoveAll();
    undo_.forgetRemovedFrames(store_);
    EXPECT_FALSE(undo_.canUndo());
    EXPECT_EQ(undo_.description(), "");
}

TEST_F(FrameUndoTest, CopiesGoWithTheirOwner) {
    fs::path folder;
    {
        FrameUndo undo;
        EXPECT_TRUE(undo.copiesFolder().empty()) << "no folder before the first copy";
        undo.begin("Negative");
        undo.keep(store_, 0);
        folder = undo.copiesFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder.parent_path(), dir_.path()) << "copies stay out of the work folder";
        EXPECT_TRUE(fs::is_regular_file(folder / (store_.frameId(0) + ".bmp")));
    }
    // Leaving the block destroyed the FrameUndo, and its copies folder with it.
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace rw
