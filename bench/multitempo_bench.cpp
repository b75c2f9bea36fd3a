// One multi-tempo scheduling pass with 32 slots on, every one of them due, so
// the pass places 32 hits (32 slice voices started ahead on the clock, 32
// flash timers set): the heaviest pass the players make with 32 slices. On a
// running output (the silent device), 32 slices of 90 ms from the busy
// sample with all four effects on. Usually the processed slices are cached
// from the previous hit; "afterEdit" computes them afresh, as the first pass
// after an edit of the effects does. Between passes the event loop runs
// untimed and the clock moves on.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "busy_slice.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "audio/voices.h"
#include "multitempo/multitempo_players.h"

namespace {

using namespace norv::bench;

constexpr int kSlots = 32;

void loadSlots() {
    useSilentOutput();
    loadBusySlice();
    norv::state.slices.clear();
    norv::state.multiTempoSlices.clear();
    for (int i = 0; i < kSlots; ++i) {
        auto slice = std::make_shared<norv::Slice>();
        slice->start = 0.09 * i;
        slice->end = slice->start + 0.09;
        norv::state.slices.push_back(slice);
        norv::state.multiTempoSlices.push_back({i, 60.0 + 7 * i, 80, true, std::nullopt});
    }
}

void MultiTempoPass(benchmark::State& bench, bool afterEdit) {
    loadSlots();
    norv::MultiTempoPlayers players;
    players.play();
    for (auto _ : bench) {
        bench.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
        if (afterEdit) norv::invalidateSliceEffectsCache();
        const double now = norv::initAudioContext().currentTime();
        for (norv::MultiTempoSlot& slot : norv::state.multiTempoSlices) slot.nextNoteTime = now + 0.05;
        bench.ResumeTiming();
        players.multiTempoPlay();
    }
    players.stop();
    for (int i = 0; i < kSlots; ++i) norv::stopSlice(i);
    norv::state.multiTempoSlices.clear();
    clearBusySlice();
}

void MultiTempoPass_cached(benchmark::State& bench) { MultiTempoPass(bench, false); }
void MultiTempoPass_afterEdit(benchmark::State& bench) { MultiTempoPass(bench, true); }
BENCHMARK(MultiTempoPass_cached)->Name("MultiTempoPass/32")->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(MultiTempoPass_afterEdit)
    ->Name("MultiTempoPass/32/afterEdit")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace
