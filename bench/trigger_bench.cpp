// Cost of starting a slice voice on the user-interface thread: a 1 s slice at
// 48 kHz with all four effects on and the long reverb, on a running output
// (the silent device), with the processed buffer computed afresh (first) or
// found in the cache (repeat). Between starts the thread handles engine
// events and timers as the program's event loop would (not timed), and the
// clock moves on, so the fading voices of a fast roll stay in the graph.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "app/state.h"
#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "audio/voices.h"
#include "effects/slice_effects.h"

namespace {

constexpr double kRate = 48000;

void setUpBusySlice() {
    norv::engine::AudioContextOptions options;
    options.backend = norv::engine::AudioContextOptions::Backend::Silent;
    options.silentSampleRate = kRate;
    auto context = std::make_shared<norv::engine::AudioContext>(options);
    context->resume();
    norv::installOutputContext(context);

    auto sample = norv::engine::AudioBuffer::create(2, 3 * 48000, kRate);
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
    norv::updateReverbMix();
    norv::invalidateSliceEffectsCache();
}

void tearDown() {
    norv::stopSlice(0);
    norv::state.slices.clear();
    norv::state.audioBuffer.reset();
    norv::state.effects = norv::Effects{};
    norv::invalidateSliceEffectsCache();
}

void betweenStarts() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QCoreApplication::processEvents();
}

void Trigger_first(benchmark::State& bench) {
    setUpBusySlice();
    for (auto _ : bench) {
        bench.PauseTiming();
        norv::invalidateSliceEffectsCache();
        betweenStarts();
        bench.ResumeTiming();
        norv::playSlice(0);
    }
    tearDown();
}
BENCHMARK(Trigger_first)->Name("Trigger/first")->Unit(benchmark::kMillisecond)->Iterations(200);

void Trigger_repeat(benchmark::State& bench) {
    setUpBusySlice();
    norv::playSlice(0);
    for (auto _ : bench) {
        bench.PauseTiming();
        betweenStarts();
        bench.ResumeTiming();
        norv::playSlice(0);
    }
    tearDown();
}
BENCHMARK(Trigger_repeat)->Name("Trigger/repeat")->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
