#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/image/image.h"

namespace rw {

// The 24 transition effects, in the order of the effect lists.
enum class TransitionKind {
    CrossDissolve,
    FadeOutIn,
    LeftRight,
    RightLeft,
    UpDown,
    DownUp,
    FromUpLeft,
    FromUpRight,
    FromBottomLeft,
    FromBottomRight,
    MoveLeftRight1,
    MoveLeftRight2,
    MoveRightLeft1,
    MoveRightLeft2,
    MoveUpDown1,
    MoveUpDown2,
    MoveDownUp1,
    MoveDownUp2,
    RandomPoints,
    RandomBoxes,
    Center1,
    Center2,
    CenterZoom1,
    CenterZoom2,
};

inline constexpr int kTransitionKindCount = 24;
// A transition runs from step 0 (the from-picture) to this step (the to-picture).
inline constexpr int kTransitionSteps = 10;

// The effect list's entries ("CrossDissolve", "FadeOutIn", ...), in list order.
std::span<const std::string_view> TransitionKindNames();
// The kind of a list entry's name (exact, case-sensitive); nullopt for any other text.
std::optional<TransitionKind> TransitionKindFromName(std::string_view name);
// The kind at a list index; nullopt outside 0..23.
std::optional<TransitionKind> TransitionKindFromIndex(int index);

// The process-wide pseudo-random source of the random effects: a number in
// [0, n). Every call advances the one state the process has.
std::uint32_t TransitionRandom(std::uint32_t n);

// For tests only: puts the random source back to its state at program start,
// so a test can check the exact sequence whatever was drawn before it.
void ResetTransitionRandomForTesting();

// Draws step `step` (0..10) of `kind` onto `out`, which holds the previous
// step's result (a copy of `from` before the first step). `from`, `to`,
// `blank` and `out` are all the same size. `randomTotal` is the count the
// random effects have placed so far in this run (0 when a run starts).
// `out` must be a picture of its own, not one of the other three. Throws
// rw::Error when the sizes differ or the step or kind is out of range.
void RenderTransitionStep(TransitionKind kind, int step, const Image& from, const Image& to,
                          const Image& blank, Image& out, int& randomTotal);

}  // namespace rw
