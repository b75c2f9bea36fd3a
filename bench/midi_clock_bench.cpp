// The cost of following a MIDI clock on the user-interface thread: one clock
// taken into a full window of four beats of jittered clocks, and the line
// fitted again.
#include <benchmark/benchmark.h>

#include <random>

#include "sequencer/clock/clock_estimator.h"

namespace {

void ClockEstimatorAddClock(benchmark::State& s) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    norv::ClockEstimator estimator;
    const double interval = 60.0 / (120 * 24);
    long k = 0;
    for (; k < static_cast<long>(norv::ClockEstimator::kWindow); ++k) estimator.addClock(k * interval + jitter(random));
    for (auto _ : s) {
        estimator.addClock(k * interval + jitter(random));
        ++k;
    }
    benchmark::DoNotOptimize(estimator.bpm());
}
BENCHMARK(ClockEstimatorAddClock);

}  // namespace
