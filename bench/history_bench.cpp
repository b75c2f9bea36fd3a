// The edit history's own cost: one slice parameter step through the door on
// a project of 2,000 slices, and what 500 such steps hold.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/editor_actions.h"
#include "model/history.h"
#include "model/state.h"

namespace {

using namespace norv;

void SliceParamEdit(benchmark::State& bench) {
    constexpr int kSlices = 2000;
    state = State{};
    for (int i = 0; i < kSlices; ++i) state.slices.push_back(std::make_shared<Slice>(Slice{i * 0.1, i * 0.1 + 0.08}));
    for (int i = 0; i < kSlices; i += 2) (*currentPattern(state))[i][i % 16] = StepState::Trigger;
    keepHistoryOf(state);
    int step = 0;
    for (auto _ : bench) {
        endGesture();  // each its own step, the costlier case
        changeSliceSetting(step % kSlices, SliceParam::Volume, (step % 100) / 100.0);
        ++step;
    }
    clearHistory();
    for (int i = 0; i < kHistoryMaxSteps; ++i) {
        endGesture();
        changeSliceSetting(i % kSlices, SliceParam::Pan, (i % 200) / 100.0 - 1);
    }
    bench.counters["historyMB500"] = static_cast<double>(historyBytes()) / (1 << 20);
    clearHistory();
    state = State{};
}

}  // namespace

BENCHMARK(SliceParamEdit)->Name("Edit/sliceParam")->Unit(benchmark::kMicrosecond);
