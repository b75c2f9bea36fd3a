// The sequencer following a MIDI clock on a simulated audio clock: a source
// sends Start and 24 clocks a beat, each delivered with a random delay within
// ±2 ms; every step must sound where the source's ideal grid puts it (the
// sixth clock after the step before), whatever the delays. Also Stop,
// Continue from a song position, the swing that keeps the bar, and a clock
// that stops coming.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "sequencer/clock/clock_follower.h"
#include "sequencer/clock/clock_message.h"
#include "sequencer/sequencer_fixture.h"
#include "sequencer/scheduler/timeline.h"

namespace norv::test {
namespace {

constexpr double kStartTime = 4.0;

// A clock source: Start at `start`, then clocks from there at `bpm`, from
// clock `changeAt` on at `then`.
struct ClockSource {
    double bpm = 120;
    int changeAt = 1 << 30;
    double then = 120;

    double interval(double tempo) const { return 60.0 / (tempo * 24); }
    double idealClock(std::int64_t k) const {
        if (k <= changeAt) return kStartTime + k * interval(bpm);
        return kStartTime + changeAt * interval(bpm) + (k - changeAt) * interval(then);
    }
};

class ClockFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.clock = kStartTime - 0.1;
        fillRow(s.scenes[0], 0, StepState::Trigger);
    }

    void deliver(unsigned char status, double when) {
        host.advanceTo(when);
        const unsigned char message[] = {status};
        follower.receive(message, when);
    }
    // Start (or Continue) just before clock 0, then `clocks` clocks of the source, each late or
    // early by up to `jitterMs`.
    void play(const ClockSource& source, int clocks, double jitterMs, unsigned seed, unsigned char begin = kMidiStart) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-jitterMs / 1000, jitterMs / 1000);
        deliver(begin, kStartTime - 0.001);
        for (int k = 0; k < clocks; ++k) deliver(kMidiClock, source.idealClock(k) + jitter(random));
    }

    State s = recordWithSlices(2);
    SimulatedHost host{s};
    StepScheduler scheduler{s, host};
    ClockFollower follower{scheduler, [this] { return stepSeconds(currentSceneOf(s).bpm); }};
};

struct FollowCase {
    const char* name;
    ClockSource source;
    int clocks;
    int judgedFrom;  // the first step judged
    double shownTempo;
};

class FollowedStepsOnTheClock : public ClockFollowerTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowedStepsOnTheClock, EveryStepAfterTheFirstBeatSoundsWithinHalfAMillisecondOfTheIdealGrid) {
    const FollowCase& c = GetParam();
    double worst = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        host.starts.clear();
        play(c.source, c.clocks, 2.0, seed);
        ASSERT_TRUE(follower.bpm());
        EXPECT_DOUBLE_EQ(shownTempo(*follower.bpm()), c.shownTempo) << "draw " << seed;
        const std::vector<double> steps = host.startTimes(0);
        ASSERT_GE(steps.size(), static_cast<std::size_t>(c.clocks / 6)) << "draw " << seed;
        for (std::size_t n = c.judgedFrom; n < steps.size(); ++n) {
            const double miss = std::abs(steps[n] - c.source.idealClock(6 * n));
            worst = std::max(worst, miss);
            EXPECT_LE(miss * 1000, 0.5) << "draw " << seed << ", step " << n;
        }
        deliver(kMidiStop, host.clock + 0.001);
        ASSERT_FALSE(s.isSequencerPlaying);
    }
    RecordProperty("worst_miss_ms", std::to_string(worst * 1000));
}

INSTANTIATE_TEST_SUITE_P(Sources, FollowedStepsOnTheClock,
                         ::testing::Values(FollowCase{"Steady120", {120}, 24 * 8, 4, 120.0},
                                           FollowCase{"ChangeTo90", {120, 24 * 4, 90}, 24 * 8, 4 * 4 + 4, 90.0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ClockFollowerTest, TheFirstStepSoundsWithTheFirstClockAfterStart) {
    deliver(kMidiStart, kStartTime - 0.01);
    EXPECT_FALSE(s.isSequencerPlaying) << "the run waits for the clock";
    deliver(kMidiClock, kStartTime);
    EXPECT_TRUE(s.isSequencerPlaying);
    ASSERT_EQ(host.startTimes(0).size(), 1u);
    EXPECT_DOUBLE_EQ(host.startTimes(0)[0], kStartTime);
}

TEST_F(ClockFollowerTest, StopThenSongPositionAndContinueGoOnFromThatStep) {
    const ClockSource source;
    play(source, 24, 0, 1);
    deliver(kMidiStop, host.clock + 0.005);
    EXPECT_FALSE(s.isSequencerPlaying);
    const std::size_t heard = host.starts.size();

    const unsigned char pointer[] = {kMidiSongPosition, 10, 0};
    follower.receive(pointer, host.clock);
    s.scenes[0].pattern->at(0).clear();
    (*s.scenes[0].pattern)[0][10] = StepState::Trigger;
    play(source, 12, 0, 1, kMidiContinue);
    ASSERT_EQ(host.starts.size(), heard + 1) << "step 10 sounds with the first clock after Continue";
    EXPECT_DOUBLE_EQ(host.starts.back().time, kStartTime);
}

TEST_F(ClockFollowerTest, SwingDelaysEachOddStepInsideAPairOfFixedLength) {
    s.swingAmount = 100;
    const ClockSource source;
    play(source, 24 * 4 + 1, 0, 1);
    const std::vector<double> steps = host.startTimes(0);
    ASSERT_GE(steps.size(), 17u);
    const double d = 0.125;
    for (std::size_t n = 0; n < 17; ++n)
        EXPECT_NEAR(steps[n] - kStartTime, n * d + (n % 2 ? d * 0.33 : 0), 1e-9) << "step " << n;
    EXPECT_NEAR(steps[16] - steps[0], 2.0, 1e-9) << "the bar keeps its four beats";
}

TEST_F(ClockFollowerTest, AClockThatStopsComingStopsTheRunOnceAndPlacesNoMoreSteps) {
    const ClockSource source;
    play(source, 48, 0, 1);
    ASSERT_TRUE(s.isSequencerPlaying);
    host.advanceTo(host.clock + 0.1);
    EXPECT_FALSE(follower.clockLost(host.clock)) << "a tenth of a second is not yet a lost clock";
    const std::size_t heard = host.starts.size();
    host.advanceTo(host.clock + 1.0);
    EXPECT_LE(host.starts.size(), heard + 1) << "no step is guessed past half a beat";
    EXPECT_TRUE(follower.clockLost(host.clock));
    EXPECT_FALSE(s.isSequencerPlaying);
    EXPECT_FALSE(follower.clockLost(host.clock + 1)) << "told once";
}

}  // namespace
}  // namespace norv::test
