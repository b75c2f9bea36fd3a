// Sequencer costs: rebuilding the pattern grid of a long sample's slices, and
// one scheduling pass placing a step of 32 triggered slices.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>

#include <array>
#include <memory>

#include "audio/engine/audio_buffer.h"
#include "playing/slice_playing.h"
#include "busy_slice.h"
#include "model/changes.h"
#include "model/state.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/sequencer_panel.h"
#include "sequencer/scheduler/step_scheduler.h"

namespace {

using namespace norv;

void loadSlices(int count) {
    state = State{};
    makeSceneCurrent(state, 0);
    state.audioBuffer = engine::AudioBuffer::create(1, 48000, 48000);
    for (int i = 0; i < count; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * 1e-4;
        slice->end = (i + 1) * 1e-4;
        state.slices.push_back(slice);
    }
}

// The grid after a change of the slice list, for 2,000 slices of 16 steps:
// the pattern completed for every row and the visible part of the grid
// painted, as a 1280 by 800 window shows it. "fresh" starts from a pattern
// without rows (a first detection); otherwise the rows are there already.
void gridRebuild(benchmark::State& bench, bool fresh) {
    loadSlices(2000);
    SequencerPanel panel;
    panel.resize(1280, 700);
    auto* viewport = panel.findChild<QScrollArea*>("sequencerGridArea")->viewport();
    announce(Change::SlicesReplaced);
    QCoreApplication::processEvents();
    QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        if (fresh) {
            bench.PauseTiming();
            currentPattern(state)->clear();
            bench.ResumeTiming();
        }
        announce(Change::SlicesReplaced);
        viewport->render(&frame);
    }
    state = State{};
}

// A host that places nothing: the pass's own work alone.
class QuietHost : public SequencerHost {
public:
    double clock = 0;
    void prepareOutput() override {}
    double audioTime() override { return clock; }
    TimerId startTimer(double, std::function<void()>) override { return ++timers; }
    void cancelTimer(TimerId) override {}
    void playSlice(int, double) override { ++starts; }
    void playFlam(int, const std::array<double, 3>&) override { starts += 3; }
    void silenceFlamHitsNotBegun() override {}
    void showPlayingStep(std::optional<int>) override {}
    void loadSceneAtCycleStart(int) override {}
    void showLoadedScene() override {}
    void runningChanged(bool) override {}
    TimerId timers = 0;
    long long starts = 0;
};

// The host of the program, minus the timers: voices really start.
class VoiceHost : public QuietHost {
public:
    void playSlice(int slice, double when) override {
        ++starts;
        norv::playSlice(slice, std::nullopt, when);
    }
};

// One pass that places one step on which all 32 slices of a 32-step pattern
// trigger. Between passes the event loop runs untimed, as the 12 ms between
// passes let it in the program (ended voices are collected).
template <typename Host>
void schedulerPass(benchmark::State& bench) {
    loadSlices(32);
    setStepCount(state, 32);
    for (int row = 0; row < 32; ++row)
        for (int step = 0; step < 32; ++step) (*currentPattern(state))[row][step] = StepState::Trigger;
    Host host;
    StepScheduler scheduler(state, host);
    scheduler.start();
    for (auto _ : bench) {
        bench.PauseTiming();
        QCoreApplication::processEvents();
        host.clock = scheduler.nextStepTime() - 0.02;  // exactly one step falls due
        bench.ResumeTiming();
        scheduler.pass(scheduler.run());
    }
    bench.SetItemsProcessed(host.starts);
    scheduler.stop();
    state = State{};
}

void schedulerPassWithVoices(benchmark::State& bench) {
    bench::useSilentOutput();
    schedulerPass<VoiceHost>(bench);
}

}  // namespace

BENCHMARK_CAPTURE(gridRebuild, rowsKept, false)->Name("GridRebuild/2000x16")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gridRebuild, fresh, true)->Name("GridRebuild/2000x16/fresh")->Unit(benchmark::kMillisecond);
BENCHMARK(schedulerPass<QuietHost>)->Name("SchedulerPass/32x32")->Unit(benchmark::kMicrosecond);
BENCHMARK(schedulerPassWithVoices)->Name("SchedulerPass/32x32/voices")->Unit(benchmark::kMicrosecond);
