// Offline renders at 48 kHz through the engine, each reporting its real-time
// factor: seconds of audio per second spent rendering, best of 3 runs. The
// render runs on one thread; its CPU time is what is measured, so other load
// on the machine does not count (on an idle machine it equals wall time).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "audio/engine/offline_audio_context.h"

namespace norv::engine {
namespace {

constexpr double kRate = 48000.0;
constexpr std::size_t kBufferFrames = 101129;

// Decaying noise plus a quiet 110 Hz sine.
std::shared_ptr<AudioBuffer> testBuffer(std::size_t channels, double rate) {
    auto buffer = AudioBuffer::create(channels, kBufferFrames, rate);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (std::size_t c = 0; c < channels; ++c) {
        float* data = buffer->getChannelData(c);
        for (std::size_t i = 0; i < kBufferFrames; ++i) {
            const double t = static_cast<double>(i) / rate;
            data[i] = static_cast<float>(noise(rng) * std::exp(-3.0 * t) + 0.05 * std::sin(2 * std::numbers::pi * 110 * t));
        }
    }
    return buffer;
}

std::shared_ptr<AudioBuffer> noiseImpulse(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    auto buffer = AudioBuffer::create(2, frames, kRate);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < frames; ++i) buffer->getChannelData(c)[i] = noise(rng);
    return buffer;
}

std::shared_ptr<AudioBufferSourceNode> loopingSource(OfflineAudioContext& context, std::shared_ptr<AudioBuffer> buffer) {
    auto source = context.createBufferSource();
    source->setBuffer(std::move(buffer));
    source->setLoop(true);
    source->start(0);
    return source;
}

struct Case {
    std::size_t channels;
    double seconds;
    // Builds the graph (and may register mid-render additions).
    std::function<void(OfflineAudioContext&)> build;
};

// One slicer voice of cases 9 and 10.
void addVoice(OfflineAudioContext& context, const std::shared_ptr<AudioBuffer>& buffer, int i) {
    const double t = i * 0.125;
    auto source = context.createBufferSource();
    source->setBuffer(buffer);
    source->playbackRate().setValue(static_cast<float>(std::pow(2.0, ((i % 7) - 3) / 12.0)));
    auto gain = context.createGain();
    gain->gain().setValueAtTime(0.0f, t);
    gain->gain().linearRampToValueAtTime(0.8f, t + 0.003);
    gain->gain().setValueAtTime(0.8f, t + 0.2);
    gain->gain().linearRampToValueAtTime(0.0f, t + 0.21);
    auto panner = context.createStereoPanner();
    panner->pan().setValue(static_cast<float>(((i % 5) - 2) / 2.0));
    source->connect(gain);
    gain->connect(panner);
    panner->connect(context.destination());
    source->start(t, (i % 16) * 0.1, 0.22);
}

constexpr int kVoices = 960;

const Case kCases[] = {
    // 1: silence, nothing connected.
    {1, 120, [](OfflineAudioContext&) {}},
    // 2: one looping stereo buffer at the context rate.
    {2, 120, [](OfflineAudioContext& c) { loopingSource(c, testBuffer(2, kRate))->connect(c.destination()); }},
    // 3: one looping mono 38 kHz buffer (resampled).
    {1, 120, [](OfflineAudioContext& c) { loopingSource(c, testBuffer(1, 38000))->connect(c.destination()); }},
    // 4: 100 looping sources sharing one mono 38 kHz buffer.
    {2, 30,
     [](OfflineAudioContext& c) {
         auto buffer = testBuffer(1, 38000);
         for (int i = 0; i < 100; ++i) loopingSource(c, buffer)->connect(c.destination());
     }},
    // 5: two sources, each through four gains into four shared gains into one.
    {2, 120,
     [](OfflineAudioContext& c) {
         auto buffer = testBuffer(1, 38000);
         auto last = c.createGain();
         last->gain().setValue(-1.0f);
         last->connect(c.destination());
         std::vector<std::shared_ptr<GainNode>> shared;
         for (int k = 0; k < 4; ++k) {
             shared.push_back(c.createGain());
             shared.back()->gain().setValue(0.25f);
             shared.back()->connect(last);
         }
         for (int s = 0; s < 2; ++s) {
             auto source = loopingSource(c, buffer);
             for (int k = 0; k < 4; ++k) {
                 auto g = c.createGain();
                 g->gain().setValue(0.5f);
                 source->connect(g);
                 g->connect(shared[static_cast<std::size_t>(k)]);
             }
         }
     }},
    // 6: a looping mono source into a convolver with a 4 s stereo impulse.
    {1, 15,
     [](OfflineAudioContext& c) {
         auto convolver = c.createConvolver();
         convolver->setBuffer(noiseImpulse(4.0));
         loopingSource(c, testBuffer(1, 38000))->connect(convolver);
         convolver->connect(c.destination());
     }},
    // 7: granular, a grain every 5 ms with its own envelope.
    {2, 7.5,
     [](OfflineAudioContext& c) {
         auto buffer = testBuffer(1, kRate);
         std::mt19937 rng(5);
         std::uniform_real_distribution<double> offset(0.0, buffer->duration() - 0.2);
         for (int i = 0; i * 0.005 < 7.5; ++i) {
             const double t = i * 0.005;
             auto source = c.createBufferSource();
             source->setBuffer(buffer);
             auto gain = c.createGain();
             gain->gain().setValueAtTime(0.0f, t);
             gain->gain().linearRampToValueAtTime(0.5f, t + 0.005);
             gain->gain().setValueAtTime(0.5f, t + 0.05);
             gain->gain().linearRampToValueAtTime(0.0f, t + 0.1);
             source->connect(gain);
             gain->connect(c.destination());
             source->start(t, offset(rng));
             source->stop(t + 0.1);
         }
     }},
    // 8: a looping stereo source through an automated stereo panner.
    {2, 120,
     [](OfflineAudioContext& c) {
         auto panner = c.createStereoPanner();
         panner->pan().setValueAtTime(-1.0f, 0);
         panner->pan().linearRampToValueAtTime(0.2f, 0.5);
         loopingSource(c, testBuffer(2, kRate))->connect(panner);
         panner->connect(c.destination());
     }},
    // 9: 960 slicer voices, all scheduled before rendering.
    {2, 120,
     [](OfflineAudioContext& c) {
         auto buffer = testBuffer(2, kRate);
         for (int i = 0; i < kVoices; ++i) addVoice(c, buffer, i);
     }},
    // 10: the same voices, added while rendering 1.5 s ahead of the render position.
    {2, 120,
     [](OfflineAudioContext& c) {
         auto buffer = testBuffer(2, kRate);
         auto next = std::make_shared<int>(0);
         for (double at = 0; at < 120; at += 0.05) {
             c.suspend(at, [&c, buffer, next, at] {
                 while (*next < kVoices && *next * 0.125 < at + 1.5) addVoice(c, buffer, (*next)++);
             });
         }
     }},
};

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void renderSuite(benchmark::State& state, const Case& c) {
    double best = 1e30;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            OfflineAudioContext context(c.channels, static_cast<std::size_t>(c.seconds * kRate), kRate);
            c.build(context);
            const double begin = threadSeconds();
            auto rendered = context.startRendering();
            const double elapsed = threadSeconds() - begin;
            benchmark::DoNotOptimize(rendered->getChannelData(0)[0]);
            best = std::min(best, elapsed);
        }
        state.SetIterationTime(best);
    }
    state.counters["realtime_factor"] = c.seconds / best;
}

[[maybe_unused]] const bool registered = [] {
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        benchmark::RegisterBenchmark(("RenderSuite/" + std::to_string(i + 1)).c_str(),
                                     [i](benchmark::State& s) { renderSuite(s, kCases[i]); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace norv::engine
