/*
 * Tests how playback timing follows sound the device has played, using a fake steady clock so each
 * step sets the time exactly. Each clock case resets a PcmRing, starts the clock at the run's
 * start, writes stamped pieces, optionally marks the end, and hands the device all bytes at once.
 * After that, only the played-frame counts given to FollowPlayedSound move the clock. The ring
 * test checks which stamps a played-frame report maps to. The last test replays the video thread's
 * choice of which decoded pictures to skip, through IsLatePicture.
 */
#include "media/playback/playback_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "media/playback/pcm_ring.h"

namespace rw::media {
namespace {

// Media-time units in one millisecond; at kRate, N frames of sound last N * kMs.
constexpr MediaTime kMs = kUnitsPerSecond / 1000;
// A small format keeps frame counts and milliseconds alike: one frame a millisecond.
constexpr int kRate = 1000;
// The ring counts bytes, so each piece is written as frames * kBytesPerFrame bytes.
constexpr int kBytesPerFrame = 4;

// A steady clock that moves only when told.
struct FakeTime {
    // Starts at the steady clock's epoch; setMs sets an absolute offset from it rather than
    // advancing.
    std::chrono::steady_clock::time_point now{};
    void setMs(int ms) {
        now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
    }
    PlaybackClock::TimeSource source() {
        // Captures this, so the FakeTime must outlive the clock; in each case it is declared first
        // and destroyed last.
        return [this] { return now; };
    }
};

TEST(PlaybackClock, FollowsTheStampsOfTheSoundPlayedThenGoesOnSteadily) {
    struct Piece {
        MediaTime pts;
        int frames;
    };
    struct Step {
        int atMs;
        // A running total since the run started, not the frames since the last step.
        int playedFrames;  // as the device reports them
        MediaTime clock;
        bool followsSound;
    };
    struct Case {
        const char* name;
        MediaTime runStart;
        std::vector<Piece> sound;
        // When true the ring is marked ended, so the clock may stop following the sound once all
        // of it has played.
        bool soundEnds;
        std::vector<Step> steps;
    };
    // In the gap case, 1001 frames reaches the first frame of the piece stamped 2000 ms, so the
    // clock reads 2000 + 1 = 2001 ms. Between reports, as at 105 ms or 800 ms, it carries on with
    // elapsed time.
    const Case cases[] = {
        {"steady sound: the clock waits for the device, then follows it",
         0,
         {{0, 2000}},
         false,
         {{0, 0, 0, true},
          {50, 0, 0, true},
          {100, 50, 50 * kMs, true},
          {105, 50, 55 * kMs, true},  // carried on between reports
          {110, 60, 60 * kMs, true}}},
        {"a gap in the stamps: the clock jumps with the sound and stays with it",
         0,
         {{0, 1000}, {2000 * kMs, 1000}},
         false,
         {{500, 500, 500 * kMs, true},
          {1000, 1000, 1000 * kMs, true},
          {1001, 1001, 2001 * kMs, true},
          {1500, 1500, 2500 * kMs, true},
          {1900, 1900, 2900 * kMs, true}}},
        {"the sound ends before the pictures: the clock goes on steadily from its end",
         0,
         {{0, 1000}},
         true,
         {{900, 900, 900 * kMs, true},
          {1000, 1000, 1000 * kMs, false},
          {1500, 1000, 1500 * kMs, false},
          {2000, 1000, 2000 * kMs, false}}},
        {"a device that stops reporting does not stop the clock",
         0,
         {{0, 1000}},
         true,
         {{500, 500, 500 * kMs, true},
          {800, 500, 800 * kMs, true},
          {1000, 1000, 1000 * kMs, false},
          {1200, 1000, 1200 * kMs, false}}},
        {"a run after a seek: silence and sound stamped from the target",
         1200 * kMs,
         {{1200 * kMs, 300}, {1500 * kMs, 1000}},
         false,
         {{0, 0, 1200 * kMs, true}, {100, 100, 1300 * kMs, true}, {400, 400, 1600 * kMs, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTime time;
        PlaybackClock clock(time.source());
        PcmRing ring;
        // 1 << 20 bytes holds every case's sound; the largest is 2000 frames, 8000 bytes.
        ring.reset(1 << 20, kBytesPerFrame, kRate);
        clock.startAudio(c.runStart);
        std::vector<std::uint8_t> bytes;
        for (const Piece& piece : c.sound) {
            bytes.assign(static_cast<std::size_t>(piece.frames) * kBytesPerFrame, 0);
            ASSERT_TRUE(ring.write(bytes.data(), bytes.size(), piece.pts));
        }
        if (c.soundEnds) {
            ring.markEnded();
        }
        // The device takes all of it at once.
        bytes.resize(1 << 20);
        // Everything is read at once, so the frames given to the device never limit what later
        // reports can count.
        ring.read(bytes.data(), bytes.size());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.atMs);
            time.setMs(step.atMs);
            FollowPlayedSound(ring, clock, step.playedFrames);
            EXPECT_EQ(clock.now(), step.clock);
            EXPECT_EQ(clock.followsAudio(), step.followsSound);
        }
    }
}

TEST(PcmRing, TimesOnlyTheSoundTheDeviceWasGiven) {
    PcmRing ring;
    ring.reset(1 << 20, kBytesPerFrame, kRate);
    EXPECT_EQ(ring.playingPts(0), std::nullopt) << "no sound yet";
    std::vector<std::uint8_t> bytes(2000 * kBytesPerFrame);
    ASSERT_TRUE(ring.write(bytes.data(), 1000 * kBytesPerFrame, 0));
    ASSERT_TRUE(ring.write(bytes.data(), 1000 * kBytesPerFrame, 5000 * kMs));
    ring.markEnded();
    // Half of the first piece reached the device: a report beyond it counts up to there.
    ring.read(bytes.data(), 500 * kBytesPerFrame);
    // 800 frames are reported but only 500 were read, so the stamp stops at 500 ms.
    EXPECT_EQ(ring.playingPts(800), 500 * kMs);
    EXPECT_FALSE(ring.playedAllRead(499));
    EXPECT_TRUE(ring.playedAllRead(500));
    EXPECT_FALSE(ring.playedOut(800)) << "sound is left in the ring";
    // The second piece counts once its first frame has played.
    ring.read(bytes.data(), 1500 * kBytesPerFrame);
    EXPECT_EQ(ring.playingPts(1000), 1000 * kMs);
    // Frame 1001 is one frame into the piece stamped 5000 ms.
    EXPECT_EQ(ring.playingPts(1001), 5000 * kMs + kMs);
    EXPECT_FALSE(ring.playedOut(1999));
    EXPECT_TRUE(ring.playedOut(2000));
    // Once the sound is dropped (the device failed) nothing is timed by it.
    ring.discard();
    // After discard no report gives a stamp, however far it reaches.
    EXPECT_EQ(ring.playingPts(2500), std::nullopt);
}

TEST(PlaybackClock, PicturesWhoseSuccessorIsDueAreLeftOut) {
    struct Case {
        const char* name;
        std::vector<MediaTime> pictures;  // starts, in ms
        MediaTime clock;                  // when they are all decoded, in ms
        std::vector<MediaTime> shown;
    };
    const Case cases[] = {
        {"on time: every picture", {0, 40, 80, 120}, 0, {0, 40, 80, 120}},
        {"a stall of 130 ms", {0, 40, 80, 120, 160}, 130, {120, 160}},
        {"late by less than a span: shown", {0, 40, 80}, 40, {0, 40, 80}},
        {"the sound clock jumped from 1 s to 2 s",
         {1000, 1040, 1080, 1880, 1920, 1960, 2000, 2040},
         2000,
         {1960, 2000, 2040}},
        {"the last picture is shown however late", {0, 40}, 5000, {40}},
        {"a picture that lasts long is shown", {0, 2000}, 100, {0, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the video thread does: each picture is decided when the one after it is
        // decoded, and showing one waits for its time.
        std::vector<MediaTime> shown;
        // The clock's reading once every picture is decoded; showing a picture may move it
        // forward.
        MediaTime now = c.clock * kMs;
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            const MediaTime start = c.pictures[i] * kMs;
            // A picture is skipped when its successor is already late. With now at 130 ms,
            // successors 40, 80 and 120 are late, so pictures 0, 40 and 80 go. The last picture
            // has no successor and is always kept.
            if (i + 1 < c.pictures.size() && IsLatePicture(c.pictures[i + 1] * kMs, now)) {
                continue;
            }
            shown.push_back(c.pictures[i]);
            // Showing waits for the picture's start, so the clock is at least that start
            // afterwards.
            now = std::max(now, start);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
}  // namespace rw::media
