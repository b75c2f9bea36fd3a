// Cost of preparing a slice for a voice: a 1 s slice at 48 kHz with all four
// effects on and the long reverb, with the processed-buffer cache cold and warm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/state.h"
#include "audio/engine/audio_buffer.h"
#include "effects/slice_effects.h"

namespace {

void setUpBusySlice() {
    constexpr double rate = 48000;
    auto sample = norv::engine::AudioBuffer::create(2, 3 * 48000, rate);
    for (std::size_t c = 0; c < 2; ++c) {
        float* data = sample->getChannelData(c);
        for (std::size_t i = 0; i < sample->length(); ++i)
            data[i] = static_cast<float>(0.5 * std::sin(0.03 * i) * std::sin(0.0007 * i) + 0.1 * std::sin(0.9 * i));
    }
    norv::state.audioBuffer = sample;

    auto slice = std::make_shared<norv::Slice>();
    slice->start = 0.5;
    slice->end = 1.5;
    norv::state.slices = {slice};

    norv::state.effects = norv::Effects{};
    norv::state.effects.compressor = {6, 80, true};
    norv::state.effects.overdrive = {40, 60, true};
    norv::state.effects.decimator = {8, 50, true};
    norv::state.effects.reverb = {"long", 40, true};
    norv::invalidateSliceEffectsCache();
}

void tearDown() {
    norv::invalidateSliceEffectsCache();
    norv::state.slices.clear();
    norv::state.audioBuffer.reset();
    norv::state.effects = norv::Effects{};
}

void EffectChain_slice_first(benchmark::State& bench) {
    setUpBusySlice();
    for (auto _ : bench) {
        norv::invalidateSliceEffectsCache();
        benchmark::DoNotOptimize(norv::applyEffectsToSlice(0));
    }
    tearDown();
}
BENCHMARK(EffectChain_slice_first)->Name("EffectChain/slice_first")->Unit(benchmark::kMicrosecond);

void EffectChain_slice_repeat(benchmark::State& bench) {
    setUpBusySlice();
    benchmark::DoNotOptimize(norv::applyEffectsToSlice(0));
    for (auto _ : bench) benchmark::DoNotOptimize(norv::applyEffectsToSlice(0));
    tearDown();
}
BENCHMARK(EffectChain_slice_repeat)->Name("EffectChain/slice_repeat")->Unit(benchmark::kMicrosecond);

}  // namespace
