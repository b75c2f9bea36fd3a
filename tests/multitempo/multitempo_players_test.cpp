// The multi-tempo scheduler: its chain of passes on the user-interface
// thread, Play and Stop, the flashes, and the hits it places as slice voices
// on the output, rendered offline and compared with the expected samples.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audio/engine/offline_audio_context.h"
#include "playing/master_volume.h"
#include "audio/output_stage.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "multitempo/multitempo_players.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

class MultiTempoPlayersTest : public ::testing::Test {
protected:
    void SetUp() override { clearRecord(); }
    void TearDown() override { clearRecord(); }
    // The record as at start, so no test sees another's slices, slots or take.
    static void clearRecord() {
        state = State{};
        invalidateSliceEffectsCache();
    }
    static void addSlices(int count) {
        for (int i = 0; i < count; ++i) state.slices.push_back(std::make_shared<Slice>());
    }
    static MultiTempoSlot onSlot(int position, double bpm, double volume = 100) {
        return MultiTempoSlot{.sliceIdx = position, .bpm = bpm, .volume = volume, .isPlaying = true, .nextNoteTime = std::nullopt};
    }
};

// A clock that follows the wall clock, noting when it is read.
struct WallClock {
    QElapsedTimer elapsed;
    std::vector<qint64> reads;  // milliseconds
    std::vector<double> values;
    WallClock() { elapsed.start(); }
    double operator()() {
        reads.push_back(elapsed.elapsed());
        values.push_back(100 + static_cast<double>(elapsed.nsecsElapsed()) / 1e9);
        return values.back();
    }
};

TEST_F(MultiTempoPlayersTest, PlayPressedTwiceRunsOneChainAndRestartsEverySlotInPhase) {
    addSlices(2);
    state.multiTempoSlices = {onSlot(0, 60), onSlot(1, 90)};
    auto clock = std::make_shared<WallClock>();
    std::vector<MultiTempoHit> hits;
    MultiTempoPlayers players(nullptr, [clock] { return (*clock)(); }, [&](const MultiTempoHit& h) { hits.push_back(h); });

    players.play();
    pumpEvents(60ms);
    players.play();
    const std::size_t firstRead = clock->reads.size();
    const double secondStart = clock->values[firstRead - 2] + kMultiTempoStartDelay;
    pumpEvents(400ms);
    players.stop();

    // The second press read the clock for the start and for its pass; after
    // that, passes follow one another a tick apart, never two chains interleaved.
    ASSERT_GE(clock->reads.size(), firstRead + 5);
    for (std::size_t i = firstRead; i < clock->reads.size(); ++i)
        EXPECT_GE(clock->reads[i] - clock->reads[i - 1], kMultiTempoTickMs - 5) << "pass " << i;
    // Both slots restarted together, 0.1 s after the second press.
    std::vector<int> startingTogether;
    for (const MultiTempoHit& h : hits)
        if (h.when == secondStart) startingTogether.push_back(h.sliceIdx);
    EXPECT_EQ(startingTogether, (std::vector<int>{0, 1}));
}

TEST_F(MultiTempoPlayersTest, PlayWithoutSlicesDoesNothing) {
    state.multiTempoSlices = {onSlot(0, 120)};
    int clockReads = 0;
    MultiTempoPlayers players(nullptr, [&] { return ++clockReads, 1.0; }, [](const MultiTempoHit&) { FAIL(); });
    QSignalSpy running(&players, &MultiTempoPlayers::runningChanged);
    players.play();
    pumpEvents(60ms);
    EXPECT_FALSE(state.multiTempoPlaying);
    EXPECT_EQ(clockReads, 0);
    EXPECT_EQ(running.count(), 0);
    EXPECT_FALSE(state.multiTempoSlices[0].nextNoteTime);
}

TEST_F(MultiTempoPlayersTest, StopPlacesNothingMoreButPlacedHitsStillFlashAtTheirTime) {
    addSlices(1);
    state.multiTempoSlices = {onSlot(0, 120)};
    WallClock clock;
    std::vector<MultiTempoHit> hits;
    MultiTempoPlayers players(nullptr, [&] { return clock(); }, [&](const MultiTempoHit& h) { hits.push_back(h); });
    std::vector<double> flashedAt;
    QObject::connect(&players, &MultiTempoPlayers::hitSounding, [&](int slice) {
        EXPECT_EQ(slice, 0);
        flashedAt.push_back(clock());
    });
    QSignalSpy running(&players, &MultiTempoPlayers::runningChanged);

    players.play();
    ASSERT_TRUE(waitUntil([&] { return !hits.empty(); }, 2s));
    players.stop();
    EXPECT_FALSE(state.multiTempoPlaying);
    ASSERT_EQ(running.count(), 2);
    EXPECT_FALSE(running.at(1).at(0).toBool());

    pumpEvents(700ms);
    EXPECT_EQ(hits.size(), 1u);  // nothing placed after Stop
    ASSERT_EQ(flashedAt.size(), 1u);  // the placed hit still flashed, at its time
    EXPECT_GE(flashedAt[0], hits[0].when - 0.002);
    EXPECT_LT(flashedAt[0], hits[0].when + 0.05);
}

TEST_F(MultiTempoPlayersTest, SlotSwitchedOnWhileRunningJoinsAtTheNextPass) {
    addSlices(2);
    state.multiTempoSlices = {onSlot(0, 120), MultiTempoSlot{.sliceIdx = 1, .bpm = 240, .nextNoteTime = std::nullopt}};
    WallClock clock;
    std::vector<MultiTempoHit> hits;
    MultiTempoPlayers players(nullptr, [&] { return clock(); }, [&](const MultiTempoHit& h) { hits.push_back(h); });
    players.play();
    const double startAt = *state.multiTempoSlices[1].nextNoteTime;
    pumpEvents(300ms);
    state.multiTempoSlices[1].isPlaying = true;
    const double switchedOn = clock();
    ASSERT_TRUE(waitUntil([&] { return std::any_of(hits.begin(), hits.end(), [](auto& h) { return h.sliceIdx == 1; }); },
                          1s));
    players.stop();
    for (const MultiTempoHit& h : hits) {
        if (h.sliceIdx != 1) continue;
        EXPECT_GE(h.when, switchedOn);  // no missed beat played late
        const double beats = (h.when - startAt) / 0.25;
        EXPECT_NEAR(beats, std::round(beats), 1e-9);  // on the common grid
    }
}

// A pass held up by the window's thread (a long edit, a dialog): the clock
// moves on 0.6 s between two passes. The beat that fell due meanwhile is
// played at once, the beats after it stay on the grid.
TEST_F(MultiTempoPlayersTest, PassHeldUpPlaysTheMissedBeatAtOnce) {
    addSlices(1);
    state.multiTempoSlices = {onSlot(0, 120)};
    double now = 10;
    std::vector<MultiTempoHit> hits;
    MultiTempoPlayers players(nullptr, [&] { return now; }, [&](const MultiTempoHit& h) { hits.push_back(h); });
    players.play();  // start 10.1, beats every 0.5 s
    for (now = 10.025; now < 10.39; now += 0.025) players.multiTempoPlay();
    ASSERT_EQ(hits.size(), 1u);  // 10.1 placed; 10.6 not yet
    now += 0.58;                 // the pass comes at about 10.98
    const double late = now;
    players.multiTempoPlay();
    players.stop();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_DOUBLE_EQ(hits[1].when, late);  // the beat of 10.6, at once
    EXPECT_NEAR(*state.multiTempoSlices[0].nextNoteTime, 11.1, 1e-9);  // the grid goes on
}

// A hit that fails to start does not end the chain of passes: the players
// that still look as if they play go on placing hits.
TEST_F(MultiTempoPlayersTest, FailingHitLeavesTheNextPassArmed) {
    addSlices(1);
    state.multiTempoSlices = {onSlot(0, 300)};
    WallClock clock;
    int attempts = 0;
    std::vector<MultiTempoHit> hits;
    MultiTempoPlayers players(nullptr, [&] { return clock(); }, [&](const MultiTempoHit& h) {
        if (++attempts == 1) throw std::runtime_error("the voice could not start");
        hits.push_back(h);
    });
    EXPECT_THROW(players.play(), std::runtime_error);
    EXPECT_TRUE(state.multiTempoPlaying);
    EXPECT_TRUE(waitUntil([&] { return hits.size() >= 2; }, 3s));
    players.stop();
}

// Offline: the default clock and player place voices on the output.
class MultiTempoPlayersRenderTest : public MultiTempoPlayersTest {
protected:
    static constexpr double kRate = 48000;
    static constexpr double kSampleValue = 0.5;

    void SetUp() override {
        MultiTempoPlayersTest::SetUp();
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(kRate), kRate);
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = kSampleValue;
        state.audioBuffer = sample;
        offline = std::make_shared<engine::OfflineAudioContext>(2, static_cast<std::size_t>(2 * kRate), kRate);
        installOutputContext(offline, state.effects);
    }

    // A 100 ms slice panned hard left, so the left channel carries it unscaled by the panner.
    static void addLeftSlice(double volume) {
        auto slice = std::make_shared<Slice>();
        slice->end = 0.1;
        slice->volume = volume;
        slice->pan = -1;
        slice->fadeIn = 1;
        slice->fadeOut = 1;
        state.slices.push_back(slice);
    }

    // Play at time 0, then a pass every 25 ms of audio time, as the tick would.
    std::vector<float> renderLeft(MultiTempoPlayers& players) {
        players.play();
        for (double t = 0.025; t < 2; t += 0.025) offline->suspend(t, [&players] { players.multiTempoPlay(); });
        auto out = offline->startRendering();
        players.stop();
        const float* left = out->getChannelData(0);
        return {left, left + out->length()};
    }

    std::shared_ptr<engine::OfflineAudioContext> offline;
};

TEST_F(MultiTempoPlayersRenderTest, HitsSoundOnTheirFramesAtTheSlotVolumeTimesTheMaster) {
    addLeftSlice(0.8);
    state.multiTempoSlices = {onSlot(0, 120, 50)};
    setMasterVolume(0.6);
    MultiTempoPlayers players;
    const std::vector<float> left = renderLeft(players);

    const double level = kSampleValue * 0.5 * 0.6;  // the slot's volume, not the slice's 0.8
    const std::size_t rampFrames = 48;             // 1 ms
    for (double hit : {0.1, 0.6, 1.1, 1.6}) {
        SCOPED_TRACE(testing::Message() << "hit at " << hit << " s");
        const auto frame = static_cast<std::size_t>(hit * kRate);
        EXPECT_EQ(left[frame - 1], 0.0f);
        EXPECT_NEAR(left[frame + rampFrames / 2], level / 2, 1e-5);
        EXPECT_NEAR(left[frame + 2400], level, 1e-6);
    }
    EXPECT_EQ(left[static_cast<std::size_t>(0.35 * kRate)], 0.0f);  // silence between the hits
}

// An octave down, each hit of the 100 ms slice sounds for 200 ms, its 1 ms
// fades at the ends of that length.
TEST_F(MultiTempoPlayersRenderTest, HitsOfAPitchedSliceLastItsPitchedLength) {
    addLeftSlice(1);
    state.slices[0]->pitch = 0.5;
    state.multiTempoSlices = {onSlot(0, 120)};
    setMasterVolume(1);
    MultiTempoPlayers players;
    const std::vector<float> left = renderLeft(players);

    const auto first = static_cast<std::size_t>(0.1 * kRate);
    const auto period = static_cast<std::size_t>(0.5 * kRate);
    for (std::size_t k = 0; k < period; ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double gain = t < 0.001 ? t / 0.001 : t < 0.199 ? 1 : t < 0.2 ? (0.2 - t) / 0.001 : 0;
        ASSERT_NEAR(left[first + k], kSampleValue * gain, 1e-5) << "frame " << k << " of the first hit";
    }
}

// Every hit of a reversed slice plays its frames last to first, under the
// same envelope as a hit played forwards.
TEST_F(MultiTempoPlayersRenderTest, HitsOfAReversedSlicePlayItsFramesLastToFirst) {
    const auto ramp = [](std::size_t i) { return 0.25 + static_cast<double>(i) / kRate; };
    for (std::size_t i = 0; i < state.audioBuffer->length(); ++i)
        state.audioBuffer->getChannelData(0)[i] = static_cast<float>(ramp(i));
    addLeftSlice(1);
    state.slices[0]->reverse = true;
    state.multiTempoSlices = {onSlot(0, 120)};
    setMasterVolume(1);
    MultiTempoPlayers players;
    const std::vector<float> left = renderLeft(players);

    const std::size_t length = static_cast<std::size_t>(0.1 * kRate);
    for (double hit : {0.1, 0.6, 1.1, 1.6}) {
        SCOPED_TRACE(testing::Message() << "hit at " << hit << " s");
        const auto first = static_cast<std::size_t>(hit * kRate);
        for (std::size_t k = 0; k < length; ++k) {
            const double t = static_cast<double>(k) / kRate;
            const double gain = std::min({1.0, t / 0.001, (0.1 - t) / 0.001});
            ASSERT_NEAR(left[first + k], ramp(length - 1 - k) * gain, 1e-5) << "frame " << k << " of the hit";
        }
    }
}

}  // namespace
}  // namespace norv::test
