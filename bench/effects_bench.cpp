// Cost of preparing a slice for a voice: a 1 s slice at 48 kHz with all four
// effects on and the long reverb, with the processed-buffer cache cold and warm.
#include <benchmark/benchmark.h>

#include "busy_slice.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"

namespace {

using namespace norv::bench;

void EffectChain_slice_first(benchmark::State& bench) {
    loadBusySlice();
    for (auto _ : bench) {
        norv::invalidateSliceEffectsCache();
        benchmark::DoNotOptimize(norv::applyEffectsToSlice(norv::state.audioBuffer, 0, *norv::state.slices[0], norv::state.effects));
    }
    clearBusySlice();
}
BENCHMARK(EffectChain_slice_first)->Name("EffectChain/slice_first")->Unit(benchmark::kMicrosecond);

void EffectChain_slice_repeat(benchmark::State& bench) {
    loadBusySlice();
    benchmark::DoNotOptimize(norv::applyEffectsToSlice(norv::state.audioBuffer, 0, *norv::state.slices[0], norv::state.effects));
    for (auto _ : bench) benchmark::DoNotOptimize(norv::applyEffectsToSlice(norv::state.audioBuffer, 0, *norv::state.slices[0], norv::state.effects));
    clearBusySlice();
}
BENCHMARK(EffectChain_slice_repeat)->Name("EffectChain/slice_repeat")->Unit(benchmark::kMicrosecond);

}  // namespace
