#include "core/gif/transition_effects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/image/copy_rect.h"

namespace rw {
namespace {

// The effects' positions and blends are defined in extended precision: a
// 64-bit significand, in the order each formula is written. Halves round
// differently in any other precision.
using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "the transition effects need long double with a 64-bit significand");

int Trunc(Real x) {
    return static_cast<int>(x);
}

// Round half to even, as the default rounding mode does; rintl is nearbyintl
// without the cost of keeping the inexact flag.
int Nearest(Real x) {
    return static_cast<int>(std::rintl(x));
}

constexpr std::array<std::string_view, kTransitionKindCount> kNames = {
    "CrossDissolve",  "FadeOutIn",      "LeftRight",      "RightLeft",      "UpDown",
    "DownUp",         "FromUpLeft",     "FromUpRight",    "FromBottomLeft", "FromBottomRight",
    "MoveLeftRight1", "MoveLeftRight2", "MoveRightLeft1", "MoveRightLeft2", "MoveUpDown1",
    "MoveUpDown2",    "MoveDownUp1",    "MoveDownUp2",    "RandomPoints",   "RandomBoxes",
    "Center1",        "Center2",        "CenterZoom1",    "CenterZoom2"};

// ---- The random source -------------------------------------------------------

constexpr std::uint32_t kRandomMultiplier = 134775813u;
constexpr std::uint32_t kRandomIncrement = 1u;

std::atomic<std::uint32_t> randomState{0};

// The state `count` draws after `state`, by squaring the affine step.
std::uint32_t AdvanceRandom(std::uint32_t state, std::uint64_t count) {
    std::uint32_t mul = 1, add = 0;  // the map so far: s -> mul * s + add
    std::uint32_t stepMul = kRandomMultiplier, stepAdd = kRandomIncrement;
    while (count != 0) {
        if (count & 1) {
            mul *= stepMul;
            add = add * stepMul + stepAdd;
        }
        stepAdd = stepAdd * stepMul + stepAdd;
        stepMul *= stepMul;
        count >>= 1;
    }
    return mul * state + add;
}

// Takes `count` consecutive draws from the process's sequence in one atomic
// update and hands them out without touching the shared state again; a whole
// step's draws stay one unbroken run of the sequence.
class RandomDraws {
public:
    explicit RandomDraws(std::uint64_t count) {
        std::uint32_t old = randomState.load(std::memory_order_relaxed);
        while (!randomState.compare_exchange_weak(old, AdvanceRandom(old, count),
                                                  std::memory_order_relaxed)) {
        }
        state_ = old;
    }
    std::uint32_t next(std::uint32_t n) {
        state_ = state_ * kRandomMultiplier + kRandomIncrement;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
    }

private:
    std::uint32_t state_ = 0;
};

// ---- Shared pixel helpers ----------------------------------------------------

// Copies `count` pixels of row `sy` from column `sx` of `src` to row `dy`,
// column `dx` of `dst`. The caller keeps the ranges inside both pictures.
void CopySegment(const Image& src, int sx, int sy, Image& dst, int dx, int dy, int count) {
    if (count > 0) {
        std::memcpy(dst.row(dy) + static_cast<std::size_t>(dx) * 3,
                    src.row(sy) + static_cast<std::size_t>(sx) * 3,
                    static_cast<std::size_t>(count) * 3);
    }
}

void CopyRectInPlace(const Image& src, int x, int y, int w, int h, Image& dst) {
    CopyRect(src, x, y, w, h, dst, x, y);
}

// A blend step's byte results, indexed by (p << 8) | q. Every blend is
// nearest(f(p) + g(q)) with each term formed on its own, so the terms are
// formed once per byte value and the sum once per byte pair, not per byte.
using BlendTable = std::array<std::uint8_t, 256 * 256>;

template <typename TermP, typename TermQ>
void FillBlendTable(BlendTable& table, TermP termP, TermQ termQ) {
    std::array<Real, 256> q;
    for (int v = 0; v < 256; ++v) {
        q[static_cast<std::size_t>(v)] = termQ(v);
    }
    for (int v = 0; v < 256; ++v) {
        const Real p = termP(v);
        std::uint8_t* row = table.data() + static_cast<std::size_t>(v) * 256;
        for (std::size_t k = 0; k < 256; ++k) {
            row[k] = static_cast<std::uint8_t>(Nearest(p + q[k]));
        }
    }
}

void Blend(const Image& p, const Image& q, const BlendTable& table, Image& out) {
    const std::size_t bytes = static_cast<std::size_t>(out.width()) * 3;
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* pr = p.row(y);
        const std::uint8_t* qr = q.row(y);
        std::uint8_t* o = out.row(y);
        for (std::size_t k = 0; k < bytes; ++k) {
            o[k] = table[static_cast<std::size_t>(pr[k]) << 8 | qr[k]];
        }
    }
}

// In every row: columns 0 to x-1 come from `left` starting at column
// `leftFrom`, columns x to W-1 from `right` starting at column `rightFrom`.
void JoinColumns(Image& out, int x, const Image& left, int leftFrom, const Image& right,
                 int rightFrom) {
    x = std::clamp(x, 0, out.width());
    for (int y = 0; y < out.height(); ++y) {
        CopySegment(left, leftFrom, y, out, 0, y, x);
        CopySegment(right, rightFrom, y, out, x, y, out.width() - x);
    }
}

// Rows r < y come from row topFrom + r of `top`, rows r >= y from row
// bottomFrom + r - y of `bottom`.
void JoinRows(Image& out, int y, const Image& top, int topFrom, const Image& bottom,
              int bottomFrom) {
    y = std::clamp(y, 0, out.height());
    const int w = out.width();
    for (int r = 0; r < y; ++r) {
        CopySegment(top, 0, topFrom + r, out, 0, r, w);
    }
    for (int r = y; r < out.height(); ++r) {
        CopySegment(bottom, 0, bottomFrom + r - y, out, 0, r, w);
    }
}

// Scales all of `src` into the w x h rectangle at (x, y) of `dst`: each target
// pixel takes the source pixel nearest to its centre, never a blend.
void ScaleInto(const Image& src, Image& dst, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || src.isEmpty()) {
        return;
    }
    const auto nearest = [](int target, int targetSize, int sourceSize) {
        const std::int64_t s = (2 * static_cast<std::int64_t>(target) + 1) * sourceSize /
                               (2 * static_cast<std::int64_t>(targetSize));
        return static_cast<int>(std::min<std::int64_t>(s, sourceSize - 1));
    };
    const int firstColumn = std::max(0, -x);
    const int endColumn = std::min(w, dst.width() - x);
    std::vector<int> sourceColumn;
    for (int c = firstColumn; c < endColumn; ++c) {
        sourceColumn.push_back(nearest(c, w, src.width()));
    }
    for (int r = std::max(0, -y); r < std::min(h, dst.height() - y); ++r) {
        const std::uint8_t* s = src.row(nearest(r, h, src.height()));
        std::uint8_t* d = dst.row(y + r) + static_cast<std::size_t>(x + firstColumn) * 3;
        for (const int c : sourceColumn) {
            std::memcpy(d, s + static_cast<std::size_t>(c) * 3, 3);
            d += 3;
        }
    }
}

// ---- The steps -----------------------------------------------------------

struct Step {
    const Image& a;  // from
    const Image& b;  // to
    const Image& c;  // blank
    Image& out;
    int i;
    int w;
    int h;
    int& randomTotal;
};

void CrossDissolve(Step& s) {
    BlendTable table;
    const int i = s.i;
    FillBlendTable(
        table, [=](int a) { return Real((10 - i) * a) / 10; },
        [=](int b) { return Real(i * b) / 10; });
    Blend(s.a, s.b, table, s.out);
}

void FadeOutIn(Step& s) {
    const int t = Trunc(10 / 2.0L);
    const int i = s.i;
    BlendTable table;
    if (i < t) {
        FillBlendTable(
            table, [=](int a) { return Real(t - i) * a * 2 / 10; },
            [=](int c) { return Real(i * c * 2) / 10; });
        Blend(s.a, s.c, table, s.out);
    } else if (i == t) {
        s.out = s.c;
    } else {
        FillBlendTable(
            table, [=](int c) { return Real(2 * (10 - i) * c) / 10; },
            [=](int b) { return Real(i - t) * b * 2 / 10; });
        Blend(s.c, s.b, table, s.out);
    }
}

void LeftRight(Step& s) {
    CopyRectInPlace(s.b, 0, 0, Trunc(Real(s.w * s.i) / 10), s.h, s.out);
}

void RightLeft(Step& s) {
    const int x = Nearest(Real((10 - s.i) * s.w) / 10);
    CopyRectInPlace(s.b, x, 0, Nearest(Real(s.i * s.w) / 10), s.h, s.out);
}

void UpDown(Step& s) {
    CopyRectInPlace(s.b, 0, 0, s.w, Nearest(Real(s.i * s.h) / 10), s.out);
}

void DownUp(Step& s) {
    const int y = Nearest(Real((10 - s.i) * s.h) / 10);
    CopyRectInPlace(s.b, 0, y, s.w, Nearest(Real(s.i * s.h) / 10), s.out);
}

// Slides: all of B placed at (xSign * dx, ySign * dy).
template <int xSign, int ySign>
void Slide(Step& s) {
    const Real rest = Real(10 - s.i) / 10;
    const int dx = Trunc(rest * s.w);
    const int dy = Trunc(rest * s.h);
    CopyRect(s.b, 0, 0, s.w, s.h, s.out, xSign * dx, ySign * dy);
}

int DoneColumns(const Step& s) {
    return Trunc(Real(s.i) / 10 * s.w);
}

int RestColumns(const Step& s) {
    return Trunc(Real(10 - s.i) / 10 * s.w);
}

void MoveLeftRight1(Step& s) {
    const int x = DoneColumns(s);
    JoinColumns(s.out, x, s.b, s.w - x, s.a, 0);
}

void MoveLeftRight2(Step& s) {
    JoinColumns(s.out, DoneColumns(s), s.b, 0, s.a, 0);
}

void MoveRightLeft1(Step& s) {
    const int x = RestColumns(s);
    JoinColumns(s.out, x, s.a, s.w - x, s.b, 0);
}

void MoveRightLeft2(Step& s) {
    JoinColumns(s.out, Nearest(Real(10 - s.i) / 10 * s.w), s.a, 0, s.b, 0);
}

int DoneRows(const Step& s) {
    return Trunc(Real(s.h * s.i) / 10);
}

int RestRows(const Step& s) {
    return Trunc(Real((10 - s.i) * s.h) / 10);
}

void MoveUpDown1(Step& s) {
    const int y = DoneRows(s);
    JoinRows(s.out, y, s.b, s.h - y, s.a, 0);
}

void MoveUpDown2(Step& s) {
    JoinRows(s.out, DoneRows(s), s.b, 0, s.a, 0);
}

void MoveDownUp1(Step& s) {
    const int y = RestRows(s);
    JoinRows(s.out, y, s.a, s.h - y, s.b, 0);
}

void MoveDownUp2(Step& s) {
    const int y = RestRows(s);
    JoinRows(s.out, y, s.a, s.h - y, s.b, y);
}

// The new count of a random effect: how many more to place this step.
int TakeRandomCount(Step& s, int total) {
    const int more = total - s.randomTotal;
    s.randomTotal = total;
    return more;
}

void RandomPoints(Step& s) {
    if (s.i == 0) {
        s.out = s.a;
        return;
    }
    const int more = TakeRandomCount(s, Nearest(Real(s.i * s.w * s.i) / 10));
    if (more <= 0 || s.w == 0 || s.h == 0) {
        return;
    }
    RandomDraws draws(static_cast<std::uint64_t>(more) * static_cast<std::uint64_t>(s.h));
    const auto width = static_cast<std::uint32_t>(s.w);
    for (int y = 0; y < s.h; ++y) {
        const std::uint8_t* from = s.b.row(y);
        std::uint8_t* to = s.out.row(y);
        for (int k = 0; k < more; ++k) {
            const std::size_t at = static_cast<std::size_t>(draws.next(width)) * 3;
            to[at] = from[at];
            to[at + 1] = from[at + 1];
            to[at + 2] = from[at + 2];
        }
    }
}

void RandomBoxes(Step& s) {
    if (s.i == 0) {
        s.out = s.a;
        return;
    }
    const std::int64_t blocks = static_cast<std::int64_t>(s.w) * s.h / 64;
    const int more = TakeRandomCount(s, Nearest(Real(blocks * s.i * s.i) / 10));
    if (more <= 0) {
        return;
    }
    RandomDraws draws(2 * static_cast<std::uint64_t>(more));
    for (int k = 0; k < more; ++k) {
        const int x = static_cast<int>(draws.next(static_cast<std::uint32_t>(s.w)) & ~7u);
        const int y = static_cast<int>(draws.next(static_cast<std::uint32_t>(s.h)) & ~7u);
        CopyRectInPlace(s.b, x, y, 8, 8, s.out);
    }
}

// The centred window of the centre effects at progress k (0 to 10).
struct Window {
    int x, y, w, h;
};

Window CentreWindow(const Step& s, int k) {
    const int w2 = s.w / 2;
    const int h2 = s.h / 2;
    const int a = Trunc(Real(k * w2) / 10);
    const int b = Trunc(Real(k * h2) / 10);
    return {w2 - a, h2 - b, Trunc(Real(k * s.w) / 10), Trunc(Real(k * s.h) / 10)};
}

void Center1(Step& s) {
    const Window r = CentreWindow(s, s.i);
    CopyRectInPlace(s.b, r.x, r.y, r.w, r.h, s.out);
}

void Center2(Step& s) {
    const Window r = CentreWindow(s, 10 - s.i);
    s.out = s.b;
    CopyRectInPlace(s.a, r.x, r.y, r.w, r.h, s.out);
}

void CenterZoom1(Step& s) {
    const Window r = CentreWindow(s, s.i);
    ScaleInto(s.b, s.out, r.x, r.y, r.w, r.h);
}

void CenterZoom2(Step& s) {
    const Window r = CentreWindow(s, 10 - s.i);
    s.out = s.b;
    ScaleInto(s.a, s.out, r.x, r.y, r.w, r.h);
}

using StepFunction = void (*)(Step&);

constexpr std::array<StepFunction, kTransitionKindCount> kStepFunctions = {
    CrossDissolve,  FadeOutIn,      LeftRight,    RightLeft,   UpDown,         DownUp,
    Slide<-1, -1>,  Slide<1, -1>,   Slide<-1, 1>, Slide<1, 1>, MoveLeftRight1, MoveLeftRight2,
    MoveRightLeft1, MoveRightLeft2, MoveUpDown1,  MoveUpDown2, MoveDownUp1,    MoveDownUp2,
    RandomPoints,   RandomBoxes,    Center1,      Center2,     CenterZoom1,    CenterZoom2};

std::string SizeText(const Image& image) {
    return std::to_string(image.width()) + " x " + std::to_string(image.height());
}

}  // namespace

std::span<const std::string_view> TransitionKindNames() {
    return kNames;
}

std::optional<TransitionKind> TransitionKindFromName(std::string_view name) {
    const auto found = std::find(kNames.begin(), kNames.end(), name);
    if (found == kNames.end()) {
        return std::nullopt;
    }
    return static_cast<TransitionKind>(found - kNames.begin());
}

std::optional<TransitionKind> TransitionKindFromIndex(int index) {
    if (index < 0 || index >= kTransitionKindCount) {
        return std::nullopt;
    }
    return static_cast<TransitionKind>(index);
}

std::uint32_t TransitionRandom(std::uint32_t n) {
    return RandomDraws(1).next(n);
}

void ResetTransitionRandomForTesting() {
    randomState.store(0);
}

void RenderTransitionStep(TransitionKind kind, int step, const Image& from, const Image& to,
                          const Image& blank, Image& out, int& randomTotal) {
    const int index = static_cast<int>(kind);
    if (index < 0 || index >= kTransitionKindCount) {
        throw Error("There is no transition effect number " + std::to_string(index) + ".");
    }
    if (step < 0 || step > kTransitionSteps) {
        throw Error("A transition has steps 0 to " + std::to_string(kTransitionSteps) + ", not " +
                    std::to_string(step) + ".");
    }
    const int w = from.width();
    const int h = from.height();
    for (const Image* image : {&to, &blank, static_cast<const Image*>(&out)}) {
        if (image->width() != w || image->height() != h) {
            throw Error("The pictures of a transition must have one size: from " + SizeText(from) +
                        ", to " + SizeText(to) + ", blank " + SizeText(blank) + ", result " +
                        SizeText(out) + ".");
        }
    }
    Step s{from, to, blank, out, step, w, h, randomTotal};
    kStepFunctions[static_cast<std::size_t>(index)](s);
}

}  // namespace rw
