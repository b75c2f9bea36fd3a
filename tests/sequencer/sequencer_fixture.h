#pragma once
// A record with a sample and slices for the sequencer's logic, and a host for
// the scheduler whose audio clock and timers are simulated: the clock only
// moves when the test advances it, and timers fire in due order as it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "model/state.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/scheduler/step_scheduler.h"

namespace norv::test {

// A record as start-up leaves it (scene 0 current) with a 1 s sample and
// `slices` slices.
inline State recordWithSlices(int slices) {
    State s;
    makeSceneCurrent(s, 0);
    s.audioBuffer = engine::AudioBuffer::create(1, 8000, 8000);
    for (int i = 0; i < slices; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * 0.1;
        slice->end = (i + 1) * 0.1;
        s.slices.push_back(slice);
    }
    return s;
}

// Every step of `row` in the scene's pattern set to `step`.
inline void fillRow(Scene& scene, int row, StepState step, int steps = 32) {
    for (int i = 0; i < steps; ++i) (*scene.pattern)[row][i] = step;
}

class SimulatedHost : public SequencerHost {
public:
    struct Start {
        int slice;
        double time;        // when the voice sounds
        bool flam = false;  // a hit of a flam
    };
    struct Load {
        int scene;
        double placedAt;  // when the record changed, before the cycle's first step was placed
        double shownAt = std::numeric_limits<double>::quiet_NaN();
    };

    explicit SimulatedHost(State& s) : state(s) {}

    void prepareOutput() override { ++preparations; }
    double audioTime() override { return clock; }
    TimerId startTimer(double delayMs, std::function<void()> due) override {
        timers.push_back({++lastTimer, clock + delayMs / 1000.0, std::move(due)});
        return lastTimer;
    }
    void cancelTimer(TimerId id) override {
        std::erase_if(timers, [id](const Timer& t) { return t.id == id; });
    }
    void playSlice(int slice, double when) override { starts.push_back({slice, when}); }
    void playFlam(int slice, const std::array<double, 3>& hits) override {
        for (double hit : hits) starts.push_back({slice, hit, true});
    }
    // The flam hits placed for a time still to come are never heard.
    void silenceFlamHitsNotBegun() override {
        std::erase_if(starts, [this](const Start& s) { return s.flam && s.time > clock; });
    }
    void showPlayingStep(std::optional<int> step) override { glows.push_back(step); }
    void loadSceneAtCycleStart(int scene) override {
        loads.push_back({scene, clock});
        makeSceneCurrent(state, scene);
    }
    void showLoadedScene() override { loads.at(shownLoads++).shownAt = clock; }
    void runningChanged(bool running) override { runningReports.push_back(running); }

    // Moves the clock to `time`, firing every timer due on the way, in order.
    void advanceTo(double time) {
        for (;;) {
            auto next = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
                return a.due < b.due || (a.due == b.due && a.id < b.id);
            });
            if (next == timers.end() || next->due > time) break;
            Timer timer = std::move(*next);
            timers.erase(next);
            clock = std::max(clock, timer.due);
            timer.due_action();
        }
        clock = time;
    }

    // Times of the starts of one slice, in the order they were made.
    std::vector<double> startTimes(int slice) const {
        std::vector<double> times;
        for (const Start& s : starts)
            if (s.slice == slice) times.push_back(s.time);
        return times;
    }

    State& state;
    double clock = 0;
    int preparations = 0;
    std::vector<Start> starts;
    std::vector<std::optional<int>> glows;
    std::vector<Load> loads;
    std::size_t shownLoads = 0;
    std::vector<bool> runningReports;

private:
    struct Timer {
        TimerId id;
        double due;
        std::function<void()> due_action;
    };
    std::vector<Timer> timers;
    TimerId lastTimer = 0;
};

}  // namespace norv::test
