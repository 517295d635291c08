#include "core/rules/command_enabling.h"

#include <gtest/gtest.h>

#include <vector>

namespace rw {
namespace {

struct Expect {
    bool CommandStates::*button;
    const char* name;
    bool enabled;
};

Expect MakeExpect(bool CommandStates::*button, const char* name, bool enabled) {
    return {button, name, enabled};
}

#define BUTTON(name, enabled) MakeExpect(&CommandStates::name, #name, enabled)

TEST(CommandEnablingTest, NothingIsEnabledWithoutFramesOrGifProject) {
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
         {BUTTON(SpeedButton1, false), BUTTON(SpeedButton114, true), BUTTON(SpeedButton5, true),
          BUTTON(SpeedButton115, true), BUTTON(SpeedButton23, true), BUTTON(SpeedButton9, false),
          BUTTON(btGIFpreview, false), BUTTON(btnApplyOne, true), BUTTON(btnApplyAll, true)}},
        {"one frame, thumbnail marked", {1, true, 0, -1}, {BUTTON(SpeedButton1, true)}},
        {"GIF project of one frame, none selected",
         {0, false, 1, -1},
         {BUTTON(SpeedButton9, true), BUTTON(SplitGIF, true), BUTTON(SpeedButton22, true),
          BUTTON(btGIFpreview, false), BUTTON(SpeedButton24, false), BUTTON(SpeedButton21, false),
          BUTTON(SpeedButton17, false), BUTTON(SpeedButton18, false), BUTTON(SpeedButton114, false),
          BUTTON(SpeedButton1, false), BUTTON(btnApplyOne, false), BUTTON(btnApplyAll, false)}},
        {"GIF project of one frame, it selected",
         {0, false, 1, 0},
         {BUTTON(SpeedButton9, true), BUTTON(btGIFpreview, false), BUTTON(SpeedButton24, false),
          BUTTON(SpeedButton21, true), BUTTON(SpeedButton17, false), BUTTON(SpeedButton18, false)}},
        {"GIF project of two frames",
         {0, false, 2, -1},
         {BUTTON(btGIFpreview, true), BUTTON(SpeedButton24, true)}},
        {"three GIF frames, first selected",
         {0, false, 3, 0},
         {BUTTON(SpeedButton17, false), BUTTON(SpeedButton18, true), BUTTON(SpeedButton21, true)}},
        {"three GIF frames, middle selected",
         {0, false, 3, 1},
         {BUTTON(SpeedButton17, true), BUTTON(SpeedButton18, true)}},
        {"three GIF frames, last selected",
         {0, false, 3, 2},
         {BUTTON(SpeedButton17, true), BUTTON(SpeedButton18, false)}},
        {"frames and GIF project together",
         {4, true, 3, 1},
         {BUTTON(SpeedButton1, true), BUTTON(SpeedButton114, true), BUTTON(SpeedButton9, true),
          BUTTON(btGIFpreview, true), BUTTON(SpeedButton17, true), BUTTON(SpeedButton18, true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandStates states = ComputeCommandStates(c.in);
        for (const auto& b : c.buttons) {
            EXPECT_EQ(states.*b.button, b.enabled) << b.name;
        }
        EXPECT_EQ(states.SpeedButton2, states.SpeedButton18);
    }
}

}  // namespace
}  // namespace rw
