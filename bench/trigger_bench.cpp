// Cost of starting a slice voice on the user-interface thread: a 1 s slice at
// 48 kHz with all four effects on and the long reverb, on a running output
// (the silent device), with the processed buffer computed afresh (first) or
// found in the cache (repeat). Between starts the thread handles engine
// events and timers as the program's event loop would (not timed), and the
// clock moves on, so the fading voices of a fast roll stay in the graph.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "playing/slice_playing.h"
#include "busy_slice.h"
#include "audio/effects/slice_effects.h"

namespace {

using namespace norv::bench;

void betweenStarts() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QCoreApplication::processEvents();
}

void Trigger_first(benchmark::State& bench) {
    useSilentOutput();
    loadBusySlice();
    for (auto _ : bench) {
        bench.PauseTiming();
        norv::invalidateSliceEffectsCache();
        betweenStarts();
        bench.ResumeTiming();
        norv::playSlice(0);
    }
    clearBusySlice();
}
BENCHMARK(Trigger_first)->Name("Trigger/first")->Unit(benchmark::kMillisecond)->Iterations(200);

void Trigger_repeat(benchmark::State& bench) {
    useSilentOutput();
    loadBusySlice();
    norv::playSlice(0);
    for (auto _ : bench) {
        bench.PauseTiming();
        betweenStarts();
        bench.ResumeTiming();
        norv::playSlice(0);
    }
    clearBusySlice();
}
BENCHMARK(Trigger_repeat)->Name("Trigger/repeat")->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
