// Editor costs: building the peak cache of a long sample.
#include <benchmark/benchmark.h>

#include <cmath>

#include "audio/engine/audio_buffer.h"
#include "audio/waveform_cache.h"

namespace {

// One cache build for a 10-minute 48 kHz sample at a 1280-pixel window.
void PeakCache(benchmark::State& bench) {
    constexpr std::size_t frames = 10 * 60 * 48000;
    auto sample = norv::engine::AudioBuffer::create(2, frames, 48000);
    float* x = sample->getChannelData(0);
    for (std::size_t i = 0; i < frames; ++i) x[i] = static_cast<float>(std::sin(i * 0.01) * 0.8);

    for (auto _ : bench) {
        auto cache = norv::generateWaveformCache(*sample, norv::kWaveformPixelsPerLevel, 1280);
        benchmark::DoNotOptimize(cache);
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(frames));
}

}  // namespace

BENCHMARK(PeakCache)->Name("PeakCache/10min")->Unit(benchmark::kMillisecond);
