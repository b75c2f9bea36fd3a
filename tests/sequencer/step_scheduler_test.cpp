// The sequencer's time line on a simulated clock: where every step, flam hit
// and scene change falls, computed from the tempo and swing laws in the test.
#include <gtest/gtest.h>

#include <stdexcept>

#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/scheduler/step_scheduler.h"
#include "sequencer/scheduler/timeline.h"
#include "sequencer_fixture.h"

namespace norv::test {
namespace {

// Runs the real StepScheduler against a simulated host whose clock moves only when a test moves
// it, so each result can be checked against a time worked out by hand. The scheduler, the host and
// the tests share one State: a test fills patterns, calls start(), advances the clock, changes the
// State between advances as a user would, and then reads what the host recorded. The host keeps
// voice starts, step glows, scene loads and running reports. Starts are recorded when they are
// placed, ahead of their time, so a count taken just before a step may already include it.
constexpr double kStartTime = 3.0;  // the audio clock when Play is pressed
constexpr double kTolerance = 1e-9;

class StepSchedulerTest : public ::testing::Test {
protected:
    // The clock starts away from zero, so a time counted from 0 instead of from the moment of Play
    // would fail the checks.
    void SetUp() override { host.clock = kStartTime; }

    Scene& scene(int i) { return s.scenes[i]; }
    void advanceBy(double seconds) { host.advanceTo(host.clock + seconds); }

    // The order of these three members matters: the host is built on s, and the scheduler on both,
    // so each must be constructed after what it refers to and destroyed before it.
    State s = recordWithSlices(4);
    SimulatedHost host{s};
    StepScheduler scheduler{s, host};
};

// --- Steps, swing and cycles ---

struct SwingCase {
    double swing;
    // Offsets from Play in milliseconds, beginning with 0 for the first step.
    std::vector<double> firstStepsMs;  // after the first step
    double cycleSeconds;               // 16 steps at 120 BPM
};

class StepTimes : public StepSchedulerTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(StepTimes, FollowTheTempoAndSwingFromTheFirstStepForManyCycles) {
    const SwingCase& c = GetParam();
    s.swingAmount = c.swing;
    fillRow(scene(0), 0, StepState::Trigger);
    scheduler.start();
    // The extra 0.05 s takes the run past the first step of the ninth cycle but stops well short
    // of the step after it, hence 8 * 16 + 1 = 129 starts.
    advanceBy(8 * c.cycleSeconds + 0.05);

    const std::vector<double> times = host.startTimes(0);
    ASSERT_EQ(times.size(), 8u * 16 + 1);
    EXPECT_DOUBLE_EQ(times[0], kStartTime) << "the first step sounds at once";
    for (std::size_t k = 0; k < c.firstStepsMs.size(); ++k)
        EXPECT_NEAR((times[k] - kStartTime) * 1000, c.firstStepsMs[k], 1e-6) << "step " << k;
    // Cycle starts are compared with Play, not with each other, so a small rounding error added at
    // every step would build up over 128 steps and show here.
    for (int cycle = 1; cycle <= 8; ++cycle)
        EXPECT_NEAR(times[cycle * 16] - kStartTime, cycle * c.cycleSeconds, kTolerance) << "cycle " << cycle;
    // Every odd step keeps the plain step length from the step before it.
    for (std::size_t k = 1; k < times.size(); k += 2) EXPECT_NEAR(times[k] - times[k - 1], 0.125, kTolerance);
}

// With swing 100 the gap after an odd step grows from 125 to 166.25 ms, so a pair of steps takes
// 291.25 ms and the eight pairs of a cycle 2330 ms. With swing 0 the cycle is 16 * 125 = 2000 ms.
INSTANTIATE_TEST_SUITE_P(Swing, StepTimes,
                         ::testing::Values(SwingCase{0, {0, 125, 250, 375, 500}, 2.0},
                                           SwingCase{100, {0, 125, 291.25, 416.25, 582.5}, 2.33}));

TEST_F(StepSchedulerTest, EveryStepIsPlacedAheadOfItsTimeWithPunctualPasses) {
    fillRow(scene(0), 0, StepState::Trigger);
    // How far before its time each step was placed, in seconds. Steps placed inside start() are
    // not in the list, because the count is first read after it.
    std::vector<double> placedAhead;
    scheduler.start();
    for (int ms = 0; ms < 5000; ++ms) {
        const std::size_t before = host.starts.size();
        advanceBy(0.001);
        for (std::size_t i = before; i < host.starts.size(); ++i) placedAhead.push_back(host.starts[i].time - host.clock);
    }
    // About 40 steps fall in 5 s; this keeps the bounds below from passing on a nearly empty list.
    ASSERT_GT(placedAhead.size(), 30u);
    for (std::size_t i = 1; i < placedAhead.size(); ++i) {
        // The distance is read after the clock has moved on by 1 ms, so it can be up to 1 ms less
        // than it was in the pass that placed the step.
        EXPECT_GE(placedAhead[i], 0.013 - 0.001) << "step " << i;
        EXPECT_LE(placedAhead[i], kLookaheadSeconds) << "step " << i;
    }
}

TEST_F(StepSchedulerTest, APassThatComesLatePlacesTheOverdueStepsAtTheirOwnTimes) {
    fillRow(scene(0), 0, StepState::Trigger);
    scheduler.start();
    advanceBy(0.3);
    // The user-interface thread is held for 0.4 s: the timers fire late, all at once.
    host.clock += 0.4;
    // Advancing again runs the timers that fell due during the jump. The run ends 1.2 s after
    // Play, which covers steps 0 to 9, the last at 1.125 s, so ten starts are expected.
    advanceBy(0.5);

    const std::vector<double> times = host.startTimes(0);
    ASSERT_GE(times.size(), 10u);
    for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], kStartTime + k * 0.125, kTolerance);
}

// A voice that fails to start (the first step's) does not end the run's
// passes: the sequencer that still shows as playing goes on sounding.
class FailingOnceHost : public SimulatedHost {
public:
    using SimulatedHost::SimulatedHost;
    // The flag is set before the throw, so only the first call fails and later ones reach the
    // recording base class. The failed start is not recorded.
    void playSlice(int slice, double when) override {
        if (!failed_) {
            failed_ = true;
            throw std::runtime_error("the voice could not start");
        }
        SimulatedHost::playSlice(slice, when);
    }

private:
    bool failed_ = false;
};

TEST(StepSchedulerFailure, AFailingStepLeavesTheNextPassArmed) {
    State s = recordWithSlices(4);
    FailingOnceHost host{s};
    host.clock = kStartTime;
    StepScheduler scheduler{s, host};
    fillRow(s.scenes[0], 0, StepState::Trigger);
    // The exception reaches the caller of start(), which shows that the first step is placed
    // inside that call. The run must already be marked as playing and its next pass armed by then.
    EXPECT_THROW(scheduler.start(), std::runtime_error);
    EXPECT_TRUE(s.isSequencerPlaying);
    host.advanceTo(kStartTime + 1.0);
    // The lost step 0 leaves steps 1 to 8, at 0.125 to 1.0 s, which makes eight.
    EXPECT_GE(host.startTimes(0).size(), 8u);
}

TEST_F(StepSchedulerTest, ATempoChangeKeepsTheIntervalAlreadyAddedAndAppliesToTheNext) {
    fillRow(scene(0), 0, StepState::Trigger);
    scheduler.start();
    advanceBy(0.6);
    // Starts placed so far, including one still ahead of the clock, so times[placed] is the first
    // start placed after the tempo change.
    const std::size_t placed = host.startTimes(0).size();
    currentSceneOf(s).bpm = 60;
    advanceBy(1.5);

    const std::vector<double> times = host.startTimes(0);
    ASSERT_GT(times.size(), placed + 3);
    // The time of the next step was worked out at 120 BPM when the one before it was placed. Only
    // the gaps after it use 60 BPM, where a step lasts 0.25 s.
    EXPECT_NEAR(times[placed] - times[placed - 1], 0.125, kTolerance) << "the interval already added";
    for (std::size_t k = placed + 1; k < times.size(); ++k)
        EXPECT_NEAR(times[k] - times[k - 1], 0.25, kTolerance) << "step " << k;
}

TEST_F(StepSchedulerTest, LoweringTheStepCountBelowTheNextStepGoesOnFromStepZero) {
    fillRow(scene(0), 0, StepState::Trigger);
    scheduler.start();
    while (s.sequencerPosition != 12) advanceBy(0.001);
    advanceBy(0.03);  // the glow of step 11 has come
    // The position is the next step to place, 12 here, which does not exist among 8 steps. It must
    // return to 0 at once, not at the next pass.
    setStepCount(s, 8);
    EXPECT_EQ(s.sequencerPosition, 0);
    // Cleared only after step 11 has glowed; otherwise that glow would come first and shift the i
    // % 8 sequence checked below.
    host.glows.clear();
    advanceBy(2.0);

    ASSERT_GE(host.glows.size(), 10u);
    for (std::size_t i = 0; i < host.glows.size(); ++i) EXPECT_EQ(host.glows[i], static_cast<int>(i % 8));
    const std::vector<double> times = host.startTimes(0);
    for (std::size_t k = 0; k < times.size(); ++k)
        EXPECT_NEAR(times[k], kStartTime + k * 0.125, kTolerance) << "the time line goes on without a gap";
}

// --- What each step plays ---

TEST_F(StepSchedulerTest, OnlyAudibleRowsWithATriggerOnTheStepArePlayed) {
    (*scene(0).pattern)[0][0] = StepState::Trigger;
    (*scene(0).pattern)[1][0] = StepState::Trigger;
    (*scene(0).pattern)[2][0] = StepState::Trigger;
    (*scene(0).pattern)[3][1] = StepState::Trigger;
    (*scene(0).pattern)[0][1] = StepState::Empty;
    (*scene(0).mute)[1] = true;
    (*scene(0).pattern)[9][0] = StepState::Trigger;  // a row without a slice
    scheduler.start();
    advanceBy(0.2);

    std::vector<std::pair<int, double>> played;
    for (const auto& start : host.starts) played.emplace_back(start.slice, start.time - kStartTime);
    // Row 1 is muted and row 9 has no slice, so step 0 plays rows 0 and 2 and step 1 plays row 3.
    // Exact comparison works because 3.0 and 0.125 have exact binary values.
    EXPECT_EQ(played, (std::vector<std::pair<int, double>>{{0, 0}, {2, 0}, {3, 0.125}}));
}

TEST_F(StepSchedulerTest, MuteAndSoloChangesApplyFromTheNextStepScheduled) {
    fillRow(scene(0), 0, StepState::Trigger);
    fillRow(scene(0), 1, StepState::Trigger);
    scheduler.start();
    advanceBy(0.2);  // steps 0 and 1 placed
    (*currentSolo(s))[7] = true;  // a solo on a position without a slice silences every row
    advanceBy(0.5);
    // Still the four starts of steps 0 and 1 on two rows: steps 2 to 5 passed in silence.
    EXPECT_EQ(host.starts.size(), 4u);
    (*currentSolo(s))[7] = false;
    (*currentSolo(s))[1] = true;
    advanceBy(0.25);
    ASSERT_GT(host.starts.size(), 4u);
    // Steps 6 and 7, at 0.75 and 0.875 s, are placed after the solo moved to row 1, so row 0 must
    // stay silent.
    for (std::size_t i = 4; i < host.starts.size(); ++i) EXPECT_EQ(host.starts[i].slice, 1);
}

TEST_F(StepSchedulerTest, WithoutASampleTheRunGoesOnAndPlaysNothing) {
    fillRow(scene(0), 0, StepState::Trigger);
    s.audioBuffer.reset();
    scheduler.start();
    advanceBy(0.95);
    EXPECT_TRUE(host.starts.empty());
    // Glows follow the time line and not the voices: steps 0 to 7 come by 0.875 s, and step 8
    // would come at 1.0 s.
    EXPECT_EQ(host.glows.size(), 8u);
    EXPECT_TRUE(s.isSequencerPlaying);
}

// --- Flams ---

struct FlamCase {
    double bpm;
    double secondHitMs;
    double thirdHitMs;
};

class FlamHits : public StepSchedulerTest, public ::testing::WithParamInterface<FlamCase> {};

TEST_P(FlamHits, AreThreeHitsAThirdOfAStepApartPlacedWithTheirStep) {
    currentSceneOf(s).bpm = GetParam().bpm;
    s.swingAmount = 100;  // swing moves steps, not the hits of a flam
    (*scene(0).pattern)[2][1] = StepState::Flame;
    scheduler.start();
    // Step 1 is odd, so swing leaves it one plain step after Play, even at 100.
    const double step1 = kStartTime + stepSeconds(GetParam().bpm);
    while (host.starts.empty()) advanceBy(0.001);
    EXPECT_LT(step1 - host.clock, kLookaheadSeconds + 1e-9) << "placed before the step's pass";
    EXPECT_GT(step1 - host.clock, 0.0) << "placed late";

    ASSERT_EQ(host.starts.size(), 3u) << "every hit is placed in the pass of its step";
    const double expected[] = {0, GetParam().secondHitMs, GetParam().thirdHitMs};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.starts[i].slice, 2);
        EXPECT_TRUE(host.starts[i].flam) << "hit " << i;
        // The tolerance is 0.01 ms because the expected thirds are rounded: 125 / 3 is written as
        // 41.67.
        EXPECT_NEAR((host.starts[i].time - step1) * 1000, expected[i], 0.01) << "hit " << i;
    }
    advanceBy(1.0);
    // The next cycle has not begun after this second, so a fourth start could only be a hit placed
    // twice.
    EXPECT_EQ(host.starts.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Tempo, FlamHits,
                         ::testing::Values(FlamCase{120, 41.67, 83.33}, FlamCase{40, 125, 250}));

TEST_F(StepSchedulerTest, StopDuringAFlamSilencesTheHitsNotYetBegun) {
    currentSceneOf(s).bpm = 40;
    (*scene(0).pattern)[0][0] = StepState::Flame;
    scheduler.start();
    advanceBy(0.13);  // two hits have begun
    scheduler.stop();
    advanceBy(2.0);
    // The hits fall at 0, 125 and 250 ms. All three were placed together, so Stop has to withdraw
    // the third from the host.
    EXPECT_EQ(host.starts.size(), 2u);
    EXPECT_EQ(host.glows.back(), std::nullopt) << "the glow goes with Stop";
}

TEST_F(StepSchedulerTest, TimersOfAStoppedRunDoNothingAfterANewRunHasStarted) {
    currentSceneOf(s).bpm = 40;
    setStepCount(s, 8);  // a cycle of 3 s
    (*scene(0).pattern)[0][0] = StepState::Flame;
    // Scene 1 gets the same flam, tempo and step count, so the second cycle has hits of its own
    // for Stop to cancel.
    copyCurrentSceneTo(s, 1);
    s.pendingScene = 1;
    scheduler.start();
    // Just before the second cycle: its scene is loaded, its first step and
    // flam hits are set, none has fired.
    advanceBy(3.0 - 0.01);
    scheduler.stop();
    // Counted after stop(), which has withdrawn the hits set for the second cycle; counting
    // earlier would include them.
    const std::size_t firstRun = host.starts.size();
    const double restart = host.clock;
    scheduler.start();
    advanceBy(0.6);

    ASSERT_EQ(host.starts.size(), firstRun + 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(host.starts[firstRun + i].time, restart + i * 0.125, kTolerance);
    ASSERT_EQ(host.loads.size(), 1u) << "the new run loaded a scene";
    EXPECT_EQ(s.currentScene, 1) << "not the scene of the step placed last";
    // The scene became current when its first step was placed, so its display at 3.0 s must still
    // happen, although the run that placed it was stopped at 2.99 s.
    EXPECT_NEAR(host.loads[0].shownAt, kStartTime + 3.0, kTolerance) << "the views kept the stopped scene";
    // Steps 0 to 7 of the first run, the cleared glow at Stop, then steps 0 and 1 of the new run
    // at 2.99 and 3.365 s. A leftover timer would add another 0 at 3.0 s.
    const std::vector<std::optional<int>> glows{0, 1, 2, 3, 4, 5, 6, 7, std::nullopt, 0, 1};
    EXPECT_EQ(host.glows, glows) << "a glow of the stopped run came";
}

TEST_F(StepSchedulerTest, PlayWhileRunningChangesNothing) {
    scheduler.start();
    advanceBy(0.4);
    const int position = s.sequencerPosition;
    const double next = scheduler.nextStepTime();
    scheduler.start();
    EXPECT_EQ(s.sequencerPosition, position);
    // Compared exactly: a second start() must not recompute the time line, even to nearly the same
    // value.
    EXPECT_EQ(scheduler.nextStepTime(), next);
    EXPECT_EQ(host.runningReports, (std::vector<bool>{true}));
}

TEST_F(StepSchedulerTest, StopEndsTheRunTheChainAndThePassesButKeepsAQueuedScene) {
    scheduler.start();
    advanceBy(0.4);
    s.scenePlaybackQueue = {1, 2};
    s.scenePlaybackIndex = 1;
    s.pendingScene = 3;
    scheduler.stop();

    EXPECT_FALSE(s.isSequencerPlaying);
    EXPECT_EQ(s.sequencerPosition, 0);
    EXPECT_TRUE(s.scenePlaybackQueue.empty());
    EXPECT_EQ(s.scenePlaybackIndex, 0);
    EXPECT_EQ(s.pendingScene, 3);
    // Taken after Stop, so it already includes the entry that clears the glow.
    const std::size_t glows = host.glows.size();
    advanceBy(1.0);
    EXPECT_EQ(host.glows.size(), glows) << "a pass ran after Stop";
    EXPECT_EQ(host.runningReports, (std::vector<bool>{true, false}));
}

// --- Cycle ends and scenes ---

TEST_F(StepSchedulerTest, AQueuedSceneIsHeardFromTheNextCyclesFirstStepAtItsOwnTempo) {
    // Each scene triggers a different row, so the slice number of a start tells which scene played
    // it.
    fillRow(scene(0), 0, StepState::Trigger);
    fillRow(scene(1), 1, StepState::Trigger);
    scene(1).bpm = 60;
    scheduler.start();
    advanceBy(1.0);
    ASSERT_EQ(requestScene(s, 1), SceneRequest::Queued);
    advanceBy(2.0);

    ASSERT_EQ(host.loads.size(), 1u);
    EXPECT_EQ(host.loads[0].scene, 1);
    EXPECT_LT(host.loads[0].placedAt, kStartTime + 2.0) << "made current before its first step was placed";
    EXPECT_NEAR(host.loads[0].shownAt, kStartTime + 2.0, kTolerance) << "shown as its first step sounds";
    EXPECT_EQ(s.currentScene, 1);
    EXPECT_EQ(s.pendingScene, std::nullopt);
    const std::vector<double> old = host.startTimes(0);
    const std::vector<double> queued = host.startTimes(1);
    ASSERT_EQ(old.size(), 16u) << "the old scene played more than its cycle";
    // The last of the 16 old steps sounds at 1.875 s, one old step length before the boundary at
    // 2.0 s.
    EXPECT_NEAR(old.back(), kStartTime + 2.0 - 0.125, kTolerance);
    ASSERT_GE(queued.size(), 2u);
    EXPECT_NEAR(queued[0], kStartTime + 2.0, kTolerance) << "the next cycle's first step is the new scene's";
    EXPECT_NEAR(queued[1], kStartTime + 2.25, kTolerance) << "at the new scene's tempo";
}

// At 40 BPM a 16-step cycle lasts 6 s and its last step sounds from 5.625 s.
// A scene asked for before the look-ahead reaches the boundary comes at 6 s,
// one asked for later at 12 s.
struct LatePress {
    double pressedAt;  // seconds after Play
    double loadedAt;
};

class ScenePressedLateInACycle : public StepSchedulerTest, public ::testing::WithParamInterface<LatePress> {};

TEST_P(ScenePressedLateInACycle, ComesAtTheFirstBoundaryTheLookAheadHasNotReached) {
    currentSceneOf(s).bpm = 40;
    scheduler.start();
    advanceBy(GetParam().pressedAt);
    ASSERT_EQ(requestScene(s, 1), SceneRequest::Queued);
    // Every case ends 13 s after Play, past the second boundary at 12 s, so a scene that missed
    // the first one has time to appear.
    advanceBy(13.0 - GetParam().pressedAt);
    ASSERT_FALSE(host.loads.empty());
    EXPECT_NEAR(host.loads[0].shownAt - kStartTime, GetParam().loadedAt, kTolerance);
    EXPECT_EQ(host.loads[0].scene, 1);
}

// The presses lie on both sides of the last step at 5.625 s, and one as late as 5.963 s still
// makes the 6 s boundary. At 5.999 s the boundary's first step is already placed, so the scene
// waits a full cycle.
INSTANTIATE_TEST_SUITE_P(PressTimes, ScenePressedLateInACycle,
                         ::testing::Values(LatePress{5.0, 6.0}, LatePress{5.62, 6.0}, LatePress{5.8, 6.0},
                                           LatePress{5.95, 6.0}, LatePress{5.975 - 0.012, 6.0},
                                           LatePress{5.999, 12.0}));

// At 40 BPM a scene is queued 3 s into the 6 s cycle, then another one: asked
// for before the boundary's first step is placed it replaces the first, asked
// for after it waits for the cycle after.
struct SecondPress {
    double pressedAt;  // seconds after Play
    // Scenes in the order they are loaded; shownAt holds the time of each at the same index, in
    // seconds after Play.
    std::vector<int> loaded;
    std::vector<double> shownAt;
};

class ASecondScenePress : public StepSchedulerTest, public ::testing::WithParamInterface<SecondPress> {};

TEST_P(ASecondScenePress, ReplacesTheQueuedSceneUntilTheBoundarysFirstStepIsPlaced) {
    currentSceneOf(s).bpm = 40;
    // Scene 1 needs the same tempo so that its cycle also lasts 6 s and the next boundary falls at
    // 12 s; at 120 BPM it would come at 8 s.
    scene(1).bpm = 40;
    scheduler.start();
    advanceBy(3.0);
    ASSERT_EQ(requestScene(s, 1), SceneRequest::Queued);
    advanceBy(GetParam().pressedAt - 3.0);
    ASSERT_EQ(requestScene(s, 4), SceneRequest::Queued);
    advanceBy(13.0 - GetParam().pressedAt);

    std::vector<int> loaded;
    std::vector<double> shownAt;
    for (const auto& load : host.loads) {
        loaded.push_back(load.scene);
        shownAt.push_back(load.shownAt - kStartTime);
    }
    EXPECT_EQ(loaded, GetParam().loaded);
    // Stops the test if the lengths differ, since the loop below indexes both lists.
    ASSERT_EQ(shownAt.size(), GetParam().shownAt.size());
    for (std::size_t i = 0; i < shownAt.size(); ++i) EXPECT_NEAR(shownAt[i], GetParam().shownAt[i], kTolerance);
}

// At 5.95 s scene 4 takes the place of scene 1, which is never loaded. At 5.998 s scene 1 is
// already placed, so it plays its cycle and scene 4 follows at 12 s.
INSTANTIATE_TEST_SUITE_P(PressTimes, ASecondScenePress,
                         ::testing::Values(SecondPress{5.95, {4}, {6.0}},
                                           SecondPress{6.0 - 0.002, {1, 4}, {6.0, 12.0}}));

TEST_F(StepSchedulerTest, ASceneWithFewerStepsMadeCurrentMidCycleGoesOnFromStepZero) {
    setStepCount(s, 32);
    scene(1).stepCount = 8;
    (*scene(1).pattern)[0][20] = StepState::Trigger;  // hidden at 8 steps
    scheduler.start();
    while (s.sequencerPosition != 20) advanceBy(0.001);
    // The next step to place is 20, which scene 1 does not have at 8 steps. Without a check
    // against the step count, its hidden trigger would sound.
    makeSceneCurrent(s, 1);  // as the chain does when started while playing
    host.glows.clear();
    advanceBy(1.5);
    EXPECT_TRUE(host.starts.empty()) << "a step beyond the step count played";
    ASSERT_FALSE(host.glows.empty());
    // The limit is 20 and not 8, because step 19 was placed before the scene changed and its glow
    // may still come after the list was cleared.
    for (const auto& glow : host.glows) EXPECT_LT(*glow, 20);
}

TEST_F(StepSchedulerTest, ACycleEndStoresTheCurrentScene) {
    scheduler.start();
    currentSceneOf(s).bpm = 150;  // written to the record only, as a project load would
    // The first cycle lasts at most 2 s, so at least one cycle end has run before the check.
    advanceBy(2.1);
    EXPECT_EQ(scene(0).bpm, 150);
}

TEST_F(StepSchedulerTest, TheChainPlaysTheFilledScenesInTurnEachWithItsOwnStepCount) {
    for (int i : {1, 3, 4}) (*scene(i).pattern)[0][0] = StepState::Trigger;
    scene(3).stepCount = 8;
    scene(4).stepCount = 12;
    // Read after the triggers are set, since the queue holds only scenes that are filled by now:
    // 1, 3 and 4.
    s.scenePlaybackQueue = filledScenes(s);
    s.scenePlaybackIndex = 0;
    // Made current directly and before Play, so it does not appear in the host's loads; the first
    // one listed is scene 3.
    makeSceneCurrent(s, 1);
    scheduler.start();
    advanceBy(0.5);
    s.pendingScene = 6;  // pressed during the chain: the chain's next scene wins
    advanceBy(15.0);

    std::vector<int> order;
    for (const auto& load : host.loads) order.push_back(load.scene);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{3, 4, 1, 3, 4}));
    // The scene pressed during the chain is dropped, not kept for later.
    EXPECT_EQ(s.pendingScene, std::nullopt);
    // Each scene's cycle has its own length: N steps of 125 ms after it is shown.
    const int steps[] = {8, 12, 16, 8};
    // Load i is followed by the cycle of the scene it brought: 3, 4, 1 and 3 again, lasting 1.0,
    // 1.5, 2.0 and 1.0 s. A cycle measured with the step count of the scene before or after it
    // would fail here.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(host.loads[i + 1].shownAt - host.loads[i].shownAt, steps[i] * 0.125, kTolerance) << "load " << i;
}

}  // namespace
}  // namespace norv::test
