// Cost of starting a slice voice on the user-interface thread: a 1 s slice at
// 48 kHz with all four effects on and the long reverb, on a running output
// (the silent device), with the processed buffer computed afresh (first) or
// found in the cache (repeat). Between starts the thread handles engine
// events and timers as the program's event loop would (not timed), and the
// clock moves on, so the fading voices of a fast roll stay in the graph and
// the output never sleeps. "wake" presses once the voice before has ended and
// the output sleeps (the reverb's tail of about 2 s over too): the press
// wakes it. Its counter "asleep" is the share of presses that found
// the output asleep.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "audio/engine/device/silent_device.h"
#include "playing/slice_playing.h"
#include "busy_slice.h"
#include "audio/effects/slice_effects.h"
#include "support/thread_wakeups.h"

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

// Handles events until the silent device's thread has slept through 20 ms,
// for 3 s at most; whether it did.
bool untilTheOutputSleeps() {
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + seconds(3);
    while (steady_clock::now() < giveUp) {
        QCoreApplication::processEvents();
        const long before = norv::test::threadWakeUps(norv::engine::SilentDevice::kThreadName);
        std::this_thread::sleep_for(milliseconds(20));
        if (norv::test::threadWakeUps(norv::engine::SilentDevice::kThreadName) == before) return true;
    }
    return false;
}

void Trigger_wake(benchmark::State& bench) {
    useSilentOutput();
    loadBusySlice();
    norv::playSlice(0);
    int asleep = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        norv::stopSlice(0);
        if (untilTheOutputSleeps()) ++asleep;
        bench.ResumeTiming();
        norv::playSlice(0);
    }
    bench.counters["asleep"] = static_cast<double>(asleep) / static_cast<double>(bench.iterations());
    clearBusySlice();
}
BENCHMARK(Trigger_wake)->Name("Trigger/wake")->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
