// What the program costs while nothing happens: a shown 1280 x 800 window in
// the Editor view with a sample cut into slices, left alone for 5 s. Counts
// how often the window's thread woke (wakeups) and the CPU time the whole
// process took meanwhile, audio device threads included (cpu_percent of one
// core).
#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

#include "app/main_window.h"
#include "app/startup.h"
#include "audio/engine/audio_buffer.h"
#include "audio/waveform_cache.h"
#include "model/changes.h"
#include "model/state.h"
#include "process_cpu.h"

namespace {

using namespace norv;
using bench::processCpuSeconds;

constexpr int kIdleMs = 5000;

void loadSlicedTone() {
    auto sample = engine::AudioBuffer::create(1, 30 * 48000, 48000);
    float* x = sample->getChannelData(0);
    for (std::size_t i = 0; i < sample->length(); ++i) x[i] = (i / 100) % 2 ? 0.4f : -0.4f;
    state.waveformCache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, kStartWidth);
    state.audioBuffer = sample;
    for (int i = 0; i < 16; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * 1.5;
        slice->end = slice->start + 1;
        state.slices.push_back(slice);
    }
    announce(Change::SampleReplaced);
    announce(Change::SlicesReplaced);
}

void IdleWakeups(benchmark::State& bench) {
    auto window = startNorv(nullptr);
    window->resize(kStartWidth, kStartHeight);
    window->show();
    loadSlicedTone();
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();

    int wakeUps = 0;
    double cpu = 0, wall = 0;
    const auto counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
    for (auto _ : bench) {
        QEventLoop idle;
        QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        const double before = processCpuSeconds();
        idle.exec();
        cpu += processCpuSeconds() - before;
        wall += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    }
    QObject::disconnect(counting);
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["wakeups"] = wakeUps / runs;
    bench.counters["cpu_percent"] = 100 * cpu / wall;
    window.reset();
    state = State{};
}

}  // namespace

BENCHMARK(IdleWakeups)->Name("Idle/wakeups5s")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
