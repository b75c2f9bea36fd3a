// CPU cost of convolving stereo audio with a 2 s stereo noise impulse at 48 kHz,
// fed in 256-frame blocks: the engine's convolver beside zita-convolver.
// core_percent = process CPU time (all threads) per second of audio, in percent
// of one core.
#include "audio/engine/nodes/partitioned_convolver.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <random>
#include <vector>

#ifdef NORV_HAVE_ZITA
#include <sched.h>
#include <zita-convolver.h>
#endif

namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kImpulseFrames = 96000;
constexpr std::size_t kBlock = 256;
constexpr std::size_t kChannels = 2;
constexpr std::size_t kBlocksPerIteration = 375;  // 2 s of audio

std::vector<float> noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(rng);
    return v;
}

struct Signals {
    std::vector<float> impulse[kChannels] = {noise(kImpulseFrames, 11), noise(kImpulseFrames, 12)};
    std::vector<float> input[kChannels] = {noise(kBlock * 64, 13), noise(kBlock * 64, 14)};
};

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs processBlock(inputBlocks[channel], outputBlocks[channel]) for every block
// of every iteration and reports core_percent.
template <typename ProcessBlock>
void measure(benchmark::State& state, const Signals& signals, ProcessBlock processBlock) {
    std::vector<float> out[kChannels] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    const std::size_t inputBlocks = signals.input[0].size() / kBlock;
    double cpu = 0.0;
    std::size_t frames = 0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        for (std::size_t b = 0; b < kBlocksPerIteration; ++b) {
            const std::size_t at = (b % inputBlocks) * kBlock;
            const float* in[kChannels] = {signals.input[0].data() + at, signals.input[1].data() + at};
            float* o[kChannels] = {out[0].data(), out[1].data()};
            processBlock(in, o);
            benchmark::DoNotOptimize(out[0].data());
            benchmark::DoNotOptimize(out[1].data());
        }
        cpu += processCpuSeconds() - start;
        frames += kBlocksPerIteration * kBlock;
    }
    state.counters["core_percent"] = 100.0 * cpu / (double(frames) / kRate);
}

// The engine renders in 128-frame quanta: quantum = 128 is how ConvolverNode runs
// it (two calls per 256-frame block), quantum = 256 matches zita's setting.
template <std::size_t quantum>
void engineConvolver(benchmark::State& state) {
    const Signals signals;
    std::unique_ptr<norv::engine::PartitionedConvolver> conv[kChannels];
    for (std::size_t c = 0; c < kChannels; ++c)
        conv[c] = std::make_unique<norv::engine::PartitionedConvolver>(
            signals.impulse[c].data(), kImpulseFrames, quantum);
    measure(state, signals, [&](const float* const* in, float* const* out) {
        for (std::size_t c = 0; c < kChannels; ++c)
            for (std::size_t at = 0; at < kBlock; at += quantum)
                conv[c]->process(in[c] + at, out[c] + at);
    });
}
BENCHMARK(engineConvolver<256>)->Name("Convolver/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(engineConvolver<128>)->Name("Convolver/engine_quantum128")->Unit(benchmark::kMillisecond);

#ifdef NORV_HAVE_ZITA
// zita-convolver at its best settings: measured FFTW plans, vector multiply-add,
// partitions from one block up to its largest. process(true) waits for its worker
// threads, so every block is computed in full, as in offline rendering.
void zitaConvolver(benchmark::State& state) {
    const Signals signals;
    Convproc conv;
    conv.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    if (conv.configure(kChannels, kChannels, kImpulseFrames, kBlock, kBlock, Convproc::MAXPART, 0.0f)) {
        state.SkipWithError("zita-convolver configure failed");
        return;
    }
    for (std::size_t c = 0; c < kChannels; ++c)
        conv.impdata_create(c, c, 1, const_cast<float*>(signals.impulse[c].data()), 0, kImpulseFrames);
    if (conv.start_process(0, SCHED_OTHER)) {
        state.SkipWithError("zita-convolver start_process failed");
        return;
    }
    measure(state, signals, [&](const float* const* in, float* const* out) {
        for (std::size_t c = 0; c < kChannels; ++c)
            std::copy_n(in[c], kBlock, conv.inpdata(c));
        conv.process(true);
        for (std::size_t c = 0; c < kChannels; ++c)
            std::copy_n(conv.outdata(c), kBlock, out[c]);
    });
    conv.stop_process();
    while (!conv.check_stop()) sched_yield();
    conv.cleanup();
}
BENCHMARK(zitaConvolver)->Name("Convolver/zita")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
