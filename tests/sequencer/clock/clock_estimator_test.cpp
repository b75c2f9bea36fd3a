// The tempo and the clock grid told from the arrival times of a MIDI clock:
// clocks sent on an ideal grid (one or two tempos), each delivered with a
// random delay within ±2 ms, over many random draws; what is told is checked
// against the ideal grid the test computes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sequencer/clock/clock_estimator.h"

namespace norv::test {
namespace {

constexpr double kStart = 5.0;  // the audio time of the first clock

// A clock source: `first` clocks at `bpm`, then the rest at `then`.
struct Source {
    double bpm;
    int first;
    double then;

    double interval(double tempo) const { return 60.0 / (tempo * 24); }
    double idealTime(int k) const {
        if (k <= first) return kStart + k * interval(bpm);
        return kStart + first * interval(bpm) + (k - first) * interval(then);
    }
};

struct EstimateCase {
    std::string name;
    Source source;
    double jitterMs;
    int clocks;           // delivered before the estimate is judged
    double shownTempo;    // expected, to one decimal
    double tempoLeeway;   // how far the shown tempo may be from it
    double predictionMs;  // the largest miss over the next step's six clocks
    int stray = -1;       // a clock delivered 10 ms late, if any
};

class ClockEstimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(ClockEstimate, TellsTheTempoAndTheNextStepsClocksOverManyDraws) {
    const EstimateCase& c = GetParam();
    const int draws = c.jitterMs > 0 ? 200 : 1;
    for (int seed = 1; seed <= draws; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> jitter(-c.jitterMs / 1000, c.jitterMs / 1000);
        ClockEstimator estimator;
        for (int k = 0; k < c.clocks; ++k)
            estimator.addClock(c.source.idealTime(k) + jitter(random) + (k == c.stray ? 0.010 : 0));
        ASSERT_TRUE(estimator.bpm()) << "draw " << seed;
        EXPECT_NEAR(shownTempo(*estimator.bpm()), c.shownTempo, c.tempoLeeway + 1e-9)
            << "draw " << seed << ": " << *estimator.bpm();
        double worst = 0;
        for (int k = c.clocks; k < c.clocks + 6; ++k)
            worst = std::max(worst, std::abs(*estimator.clockTime(k) - c.source.idealTime(k)));
        EXPECT_LE(worst * 1000, c.predictionMs) << "draw " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ClockEstimate,
    ::testing::Values(
        EstimateCase{"Exact120AfterTwoClocks", {120, 1000, 0}, 0, 2, 120.0, 0, 1e-6},
        EstimateCase{"Exact137AfterOneBeat", {137, 1000, 0}, 0, 25, 137.0, 0, 1e-6},
        EstimateCase{"ExactFractionalTempoIsNotRounded", {120.4, 1000, 0}, 0, 25, 120.4, 0, 1e-6},
        EstimateCase{"Jittered120AfterOneBeat", {120, 1000, 0}, 2, 25, 120.0, 0, 0.6},
        EstimateCase{"Jittered120AfterTwoBeats", {120, 1000, 0}, 2, 49, 120.0, 0, 0.35},
        EstimateCase{"Jittered120AfterFourBeats", {120, 1000, 0}, 2, 97, 120.0, 0, 0.2},
        EstimateCase{"Jittered137AfterOneBeat", {137, 1000, 0}, 2, 25, 137.0, 0.1, 0.6},
        EstimateCase{"JitteredFractionalTempoAfterFourBeats", {137.5, 1000, 0}, 2, 97, 137.5, 0.1, 0.5},
        EstimateCase{"ChangeTo90FollowedWithinOneBeat", {120, 48, 90}, 2, 48 + 25, 90.0, 0, 0.5},
        EstimateCase{"ChangeTo150FollowedWithinOneBeat", {120, 48, 150}, 2, 48 + 25, 150.0, 0.1, 0.6},
        EstimateCase{"ALoneStrayIsLeftOut", {120, 1000, 0}, 2, 40, 120.0, 0, 0.5, 30},
        EstimateCase{"AStrayJustBeforeTheJudgementIsLeftOut", {120, 1000, 0}, 2, 40, 120.0, 0, 0.5, 39}),
    [](const auto& info) { return info.param.name; });

TEST(ClockEstimatorReset, ForgetsTheTempoAndCountsFromClockZero) {
    ClockEstimator estimator;
    for (int k = 0; k < 30; ++k) estimator.addClock(1.0 + k * 0.02);
    estimator.reset();
    EXPECT_EQ(estimator.clocks(), 0);
    EXPECT_FALSE(estimator.bpm());
    estimator.addClock(10.0);
    EXPECT_FALSE(estimator.clockTime(1)) << "one clock tells no tempo";
    estimator.addClock(10.025);
    EXPECT_NEAR(*estimator.bpm(), 100.0, 1e-9);
    EXPECT_NEAR(*estimator.clockTime(0), 10.0, 1e-12);
    EXPECT_NEAR(*estimator.clockTime(4), 10.1, 1e-12);
}

}  // namespace
}  // namespace norv::test
