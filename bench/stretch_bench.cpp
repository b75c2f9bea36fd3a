// Cost of stretching one 1 s slice (mono, 48 kHz, 96 to 120 BPM) on a
// worker: with the engine voices use, and with the best one the loop export
// uses.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "stretch/time_stretch.h"

namespace {

void stretchOneSecond(benchmark::State& bench, norv::StretchQuality quality) {
    std::vector<float> slice(48000);
    for (std::size_t i = 0; i < slice.size(); ++i)
        slice[i] = static_cast<float>(0.5 * std::sin(0.0576 * static_cast<double>(i)) *
                                      std::exp(-3.0 * static_cast<double>(i % 12000) / 12000));
    for (auto _ : bench) benchmark::DoNotOptimize(norv::timeStretch(slice, 48000, 0.8, quality));
}

}  // namespace

BENCHMARK_CAPTURE(stretchOneSecond, fast, norv::StretchQuality::Fast)
    ->Name("Stretch/1s_slice")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stretchOneSecond, best, norv::StretchQuality::Best)
    ->Name("Stretch/1s_slice_best")
    ->Unit(benchmark::kMillisecond);
