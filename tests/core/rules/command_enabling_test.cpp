/*
 * Tests ComputeCommandStates, which turns CommandInputs into one enabled flag per button in
 * CommandStates. Each case lists only the buttons it cares about as Expect entries, each built by
 * BUTTON from a pointer to a CommandStates member. The loop reads each flag through that pointer.
 * Every case also requires addTransition to match moveGifFrameDown.
 */
#include "core/rules/command_enabling.h"

#include <gtest/gtest.h>

#include <vector>

namespace rw {
namespace {

// button points at one bool field of CommandStates, and name is used only in failure messages.
struct Expect {
    bool CommandStates::*button;
    const char* name;
    bool enabled;
};

Expect MakeExpect(bool CommandStates::*button, const char* name, bool enabled) {
    return {button, name, enabled};
}

// #name turns the field name into its message text, and &CommandStates::name makes a misspelt
// field fail to compile.
#define BUTTON(name, enabled) MakeExpect(&CommandStates::name, #name, enabled)

TEST(CommandEnablingTest, NothingIsEnabledWithoutFramesOrGifProject) {
    // With no frames, no marked thumbnail, no GIF frames and -1 for no selection, every flag must
    // equal a value-initialised CommandStates.
    EXPECT_EQ(ComputeCommandStates({0, false, 0, -1}), CommandStates{});
}

TEST(CommandEnablingTest, ButtonsFollowFramesGifProjectAndSelection) {
    const struct {
        const char* name;
        CommandInputs in;
        std::vector<Expect> buttons;
    } cases[] = {
        {"one frame, no thumbnail marked",
         {1, false, 0, -1},
         {BUTTON(removeMarkedFrame, false), BUTTON(removeAllFrames, true),
          BUTTON(printFrames, true), BUTTON(saveAllFrames, true), BUTTON(loadFramesIntoGif, true),
          BUTTON(saveGif, false), BUTTON(previewGif, false), BUTTON(applyToFrame, true),
          BUTTON(applyToAllFrames, true)}},
        {"one frame, thumbnail marked", {1, true, 0, -1}, {BUTTON(removeMarkedFrame, true)}},
        {"GIF project of one frame, none selected",
         {0, false, 1, -1},
         {BUTTON(saveGif, true), BUTTON(splitGif, true), BUTTON(removeAllGifFrames, true),
          BUTTON(previewGif, false), BUTTON(exportGifToAvi, false), BUTTON(removeGifFrame, false),
          BUTTON(moveGifFrameUp, false), BUTTON(moveGifFrameDown, false),
          BUTTON(removeAllFrames, false), BUTTON(removeMarkedFrame, false),
          BUTTON(applyToFrame, false), BUTTON(applyToAllFrames, false)}},
        {"GIF project of one frame, it selected",
         {0, false, 1, 0},
         {BUTTON(saveGif, true), BUTTON(previewGif, false), BUTTON(exportGifToAvi, false),
          BUTTON(removeGifFrame, true), BUTTON(moveGifFrameUp, false),
          BUTTON(moveGifFrameDown, false)}},
        {"GIF project of two frames",
         {0, false, 2, -1},
         {BUTTON(previewGif, true), BUTTON(exportGifToAvi, true)}},
        {"three GIF frames, first selected",
         {0, false, 3, 0},
         {BUTTON(moveGifFrameUp, false), BUTTON(moveGifFrameDown, true),
          BUTTON(removeGifFrame, true)}},
        {"three GIF frames, middle selected",
         {0, false, 3, 1},
         {BUTTON(moveGifFrameUp, true), BUTTON(moveGifFrameDown, true)}},
        {"three GIF frames, last selected",
         {0, false, 3, 2},
         {BUTTON(moveGifFrameUp, true), BUTTON(moveGifFrameDown, false)}},
        {"frames and GIF project together",
         {4, true, 3, 1},
         {BUTTON(removeMarkedFrame, true), BUTTON(removeAllFrames, true), BUTTON(saveGif, true),
          BUTTON(previewGif, true), BUTTON(moveGifFrameUp, true), BUTTON(moveGifFrameDown, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandStates states = ComputeCommandStates(c.in);
        for (const auto& b : c.buttons) {
            // .* reads the listed member from the computed states.
            EXPECT_EQ(states.*b.button, b.enabled) << b.name;
        }
        // In every case, adding a transition follows the same rule as moving the selected GIF
        // frame down.
        EXPECT_EQ(states.addTransition, states.moveGifFrameDown);
    }
}

}  // namespace
}  // namespace rw
