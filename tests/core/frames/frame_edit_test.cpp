/*
 * Tests the frame-editing functions. ApplyAspectRule turns a typed resize value into both fields,
 * and ApplyEdit runs only the operation named by EditOperation::option on an image, using a
 * background colour where a rotation leaves areas uncovered. RewriteFrame replaces a stored
 * frame's file and thumbnail together, and must leave both untouched when writing fails.
 */
#include "core/frames/frame_edit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "core/ops/pixel_maps.h"
#include "core/ops/thumbnail.h"
#include "temp_dir.h"
#include "test_image.h"

namespace rw {
namespace {

// Each case gives the fields as typed, which side was typed, the loaded frame's size and whether
// the aspect is kept, along with the fields expected.
TEST(FrameEditTest, AspectRuleMakesTheOtherSideFollowWhatWasTyped) {
    const struct {
        ResizeFields typed;
        ResizeSide side;
        int loadedWidth, loadedHeight;
        bool keep;
        ResizeFields expected;
    } cases[] = {
        {{320, 480}, ResizeSide::Width, 640, 480, true, {320, 240}},
        {{320, 480}, ResizeSide::Width, 640, 480, false, {320, 480}},
        {{640, 120}, ResizeSide::Height, 640, 480, true, {160, 120}},
        // 5 x 2/3 -> 3; the 5 typed stays, though 3 would give 4.5 -> 4 back.
        {{5, 2}, ResizeSide::Width, 3, 2, true, {5, 3}},
        // "36" on the way to 360 on a 720 x 528 frame: 26.4 -> 26, and 36 stays.
        {{36, 2}, ResizeSide::Width, 720, 528, true, {36, 26}},
        {{360, 26}, ResizeSide::Width, 720, 528, true, {360, 264}},
        // 5 x 2/4 = 2.5 -> 2 (halves to even); the 5 typed stays, though 2 would give 4.
        {{9, 5}, ResizeSide::Height, 2, 4, true, {2, 5}},
        {{0, 480}, ResizeSide::Width, 640, 480, true, {0, 480}},
        {{320, 0}, ResizeSide::Width, 640, 480, true, {320, 0}},
        // The other side stops at the fields' limit; the typed side stays.
        {{9999, 1}, ResizeSide::Width, 1, 100, true, {9999, 9999}},
    };
    // Worked: 320 typed as width on a 640 x 480 frame gives 320 * 480 / 640 = 240; 120 typed as
    // height gives 120 * 640 / 480 = 160. A zero in either field leaves both as typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed.width << " x " << c.typed.height);
        const ResizeFields got =
            ApplyAspectRule(c.typed, c.side, c.loadedWidth, c.loadedHeight, c.keep);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

// op fills the fields of several sheets at once; the loop checks that options whose own values are
// neutral leave the frame unchanged, even though other fields, such as negative, are set.
TEST(FrameEditTest, OnlyTheNamedOperationRunsAndNeutralValuesKeepTheFrame) {
    const Image frame = test::PatternImage(40, 30);
    EditOperation op;
    op.contrast = 80;
    op.negative = true;
    op.cropWidth = 10;
    op.cropHeight = 0;  // a zero side crops nothing
    op.rotate = RotateChoice::Custom;
    op.customAngle = 0;
    op.width = 20;
    op.height = 15;
    for (const EditOption option : {EditOption::Crop, EditOption::Rotate, EditOption::Flip,
                                    EditOption::Brightness, EditOption::Hsl}) {
        SCOPED_TRACE(static_cast<int>(option));
        Image image = frame;
        op.option = option;
        // The third argument is the background colour; empty braces are enough here since nothing
        // is rotated.
        ApplyEdit(image, op, {});
        EXPECT_EQ(image, frame);
    }

    Image image = frame;
    op.option = EditOption::Contrast;
    ApplyEdit(image, op, {});
    Image expected = frame;
    // The expected image comes from ContrastImage alone, so any other operation applied by
    // ApplyEdit would make the two differ.
    ContrastImage(expected, 80);
    EXPECT_EQ(image, expected) << "contrast alone, not the negative of the Color sheet";

    op.option = EditOption::Resize;
    image = frame;
    // Resize uses op.width and op.height, turning 40 x 30 into 20 x 15.
    ApplyEdit(image, op, {});
    EXPECT_EQ(image.width(), 20);
    EXPECT_EQ(image.height(), 15);
}

// A quarter turn only swaps width and height, so no background shows; a custom angle enlarges the
// canvas and fills the uncovered corners with the background.
TEST(FrameEditTest, QuarterTurnsAndCustomAnglesUseTheBackgroundOnlyWhereUncovered) {
    const Image frame = test::PatternImage(40, 20);
    EditOperation op;
    op.option = EditOption::Rotate;
    op.rotate = RotateChoice::Clockwise;
    Image turned = frame;
    // Clockwise turns the 40 x 20 frame into 20 x 40.
    ApplyEdit(turned, op, {1, 2, 3});
    ASSERT_EQ(turned.width(), 20);
    ASSERT_EQ(turned.height(), 40);
    // Clockwise: the bottom-left pixel comes to the top-left.
    EXPECT_EQ(turned.row(0)[0], frame.row(19)[0]);

    op.rotate = RotateChoice::Custom;
    op.customAngle = 30;
    Image tilted = frame;
    ApplyEdit(tilted, op, {10, 20, 30});
    // At 30 degrees the bounding box of the turned 40 x 20 frame is wider than 40.
    EXPECT_GT(tilted.width(), 40);
    const std::uint8_t* corner = tilted.row(0);
    // The row bytes are read in reverse order, index 2 first, to build the Rgb compared with the
    // background.
    EXPECT_EQ((Rgb{corner[2], corner[1], corner[0]}), (Rgb{10, 20, 30}));
}

// Writing succeeds first; then a read-only folder makes the second write fail, and the old file
// and thumbnail must both remain.
TEST(FrameEditTest, RewriteFrameReplacesTheFileAndThumbnailOrNeither) {
    test::TempDir dir;
    FrameStore store(dir.path());
    store.AppendFrame(test::PatternImage(300, 200), 96, "one");
    const Image changed = test::PatternImage(150, 100, 7);
    RewriteFrame(store, 0, changed, 96);
    const FrameFileData written = ReadFrameFile(store.frameFile(0));
    EXPECT_EQ(written.image, changed);
    EXPECT_EQ(written.dpi, 96);
    EXPECT_EQ(store.thumbnail(0), MakeThumbnail(changed, kThumbnailWidth, kThumbnailHeight));
    EXPECT_EQ(store.caption(0), "one");

    // With the folder at owner read and execute only, no new file can be created in it.
    if (geteuid() != 0) {  // root writes into a read-only folder anyway
        std::filesystem::permissions(
            dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_THROW(RewriteFrame(store, 0, test::PatternImage(10, 10), 96), Error);
        // Permissions come back before the checks, so that reading can proceed and TempDir can
        // remove the folder.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadFrameFile(store.frameFile(0)).image, changed);
        EXPECT_EQ(store.thumbnail(0), MakeThumbnail(changed, kThumbnailWidth, kThumbnailHeight));
    }
}

}  // namespace
}  // namespace rw
