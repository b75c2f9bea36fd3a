// Cost of the sequencer loop export without its dialog: one bar at 120 BPM
// from a stereo sample at 48 kHz cut into 32 slices, every step of every row
// a flam (2,048 overlapping hits), all four effects on with the long reverb,
// then encoded. The sample is a one-bar loop (2 s, slices half a step long)
// or, for twoBars, two bars (slices a step long, so twice the voices sound at
// once). The counter x_realtime is the bar's length over the CPU time one
// export takes: how many times faster than real time it renders. The
// stretched cases stretch on several threads: theirs is over the time the
// export lasts, and cpu_ms is the CPU time of every thread.
#include <benchmark/benchmark.h>

#include <cmath>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "io/wav_encoder.h"
#include "process_cpu.h"
#include "model/state.h"
#include "sequencer/export/loop_bar.h"
#include "sequencer/export/loop_render.h"
#include "sequencer/scenes/scenes.h"
#include "stretch/stretched_frames.h"

namespace {

using namespace norv;

constexpr double kRate = 48000;
constexpr int kSlices = 32;

void loadFlamBar(double sampleSeconds) {
    state = State{};
    makeSceneCurrent(state, 0);
    auto sample = engine::AudioBuffer::create(2, static_cast<std::size_t>(sampleSeconds * kRate), kRate);
    for (std::size_t i = 0; i < sample->length(); ++i) {
        sample->getChannelData(0)[i] = static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(i)));
        sample->getChannelData(1)[i] = static_cast<float>(0.5 * std::cos(0.013 * static_cast<double>(i)));
    }
    state.audioBuffer = sample;
    for (int i = 0; i < kSlices; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * sampleSeconds / kSlices;
        slice->end = (i + 1) * sampleSeconds / kSlices;
        slice->pan = (i % 5 - 2) / 2.0;
        slice->volume = 0.1;
        state.slices.push_back(slice);
        for (int step = 0; step < kLoopSteps; ++step) (*currentPattern(state))[i][step] = StepState::Flame;
    }
    state.effects.compressor = {4, 60, true};
    state.effects.overdrive = {40, 50, true};
    state.effects.decimator = {8, 40, true};
    state.effects.reverb = {ReverbMode::Long, 30, true};
}

enum class Stretching { None, Warm, Cold };

void exportFlamBar(benchmark::State& bench, double sampleSeconds, Stretching stretching = Stretching::None) {
    loadFlamBar(sampleSeconds);
    state.stretchToTempo = stretching != Stretching::None;
    state.sourceBpm = 96;
    invalidateStretchedFrames();
    // As after the stretches were made ahead, or by an earlier export.
    if (stretching == Stretching::Warm) renderLoop(takeLoopSnapshot(state));
    const double barSeconds = 16 * loopStepSeconds(currentSceneOf(state).bpm);
    const double cpuBefore = bench::processCpuSeconds();
    for (auto _ : bench) {
        if (stretching == Stretching::Cold) {
            bench.PauseTiming();
            invalidateStretchedFrames();
            bench.ResumeTiming();
        }
        const LoopSnapshot snapshot = takeLoopSnapshot(state);
        const std::vector<float> bar = renderLoop(snapshot);
        std::vector<double> samples(bar.begin(), bar.end());
        runEffectChain(samples, state.effects, kRate);
        benchmark::DoNotOptimize(encodeWavFile(samples, static_cast<std::uint32_t>(kRate)));
    }
    bench.counters["x_realtime"] =
        benchmark::Counter(barSeconds * static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["cpu_ms"] = (bench::processCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(bench.iterations());
    state = State{};
    invalidateStretchedFrames();
}
BENCHMARK_CAPTURE(exportFlamBar, bar, 2.0)->Name("LoopExport/32slices")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportFlamBar, stretchedWarm, 2.0, Stretching::Warm)
    ->Name("LoopExport/32slices_stretched")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(exportFlamBar, stretchedCold, 2.0, Stretching::Cold)
    ->Name("LoopExport/32slices_stretched_cold")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(exportFlamBar, twoBars, 4.0)->Name("LoopExport/32slices_twoBars")->Unit(benchmark::kMillisecond);

}  // namespace
