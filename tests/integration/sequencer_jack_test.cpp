// The sequencer playing a click slice onto the program's output on the JACK
// test server: every captured onset on the grid that the tempo and swing laws
// give, to the frame, also when the user-interface thread is held mid-run; a
// queued scene heard from the first step of the next cycle; flam hits a third
// of a step apart, to the frame, and those not begun silenced by Stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/scheduler/transport.h"
#include "stretch/slice_stretch.h"
#include "support/click_slices.h"
#include "support/jack_output.h"
#include "support/test_env.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

struct Recording {
    std::vector<float> left, right;
    int xruns = 0;
    double rate = 0;
};

class SequencerOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
    }
    void TearDown() override {
        stopSequencer();
        state = State{};
        invalidateSliceEffectsCache();
        invalidateSliceStretches();
    }

    // Runs the application's event loop, as the program does, until `frames`
    // have been captured; `midway` runs once half of them have.
    static bool runUntilCaptured(const JackOutputCapture& output, std::size_t frames,
                                 const std::function<void()>& midway) {
        QEventLoop loop;
        QTimer poll;
        bool halfway = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const std::size_t got = output.capture->recordedFrames();
            if (!halfway && got >= frames / 2) {
                halfway = true;
                if (midway) midway();
            }
            if (got >= frames) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(std::chrono::milliseconds(static_cast<long long>(frames / output.rate * 1000) + 10000),
                           &loop, [&] { loop.exit(1); });
        return loop.exec() == 0;
    }

    // Records `seconds` of the sequencer playing what `program` sets up on the
    // record, from Play on, and has `problems` judge the recording (no text:
    // all is well). On a loaded machine the server may deliver a recording
    // broken by late cycles (xruns): one that fails with xruns is made again,
    // up to three times; the test is skipped if none comes whole.
    void playAndJudge(double seconds, std::initializer_list<double> pans, const std::function<void()>& program,
                      const std::function<std::string(const Recording&)>& problems,
                      const std::function<void()>& midway = {}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Recording rec = record(seconds, pans, program, midway);
            if (HasFailure()) return;
            const std::string found = problems(rec);
            if (found.empty()) return;
            if (rec.xruns == 0) {
                ADD_FAILURE() << found;
                return;
            }
        }
        GTEST_SKIP() << "the server reported xruns during every recording";
    }

    Recording record(double seconds, std::initializer_list<double> pans, const std::function<void()>& program,
                     const std::function<void()>& midway) {
        stopSequencer();
        state = State{};
        JackOutputCapture output;
        output.open("norv-sequencer", seconds + 1);
        if (HasFatalFailure()) return {};
        loadClickSlices(output.rate, pans);
        loadScene(0);
        program();
        output.capture->start();
        startSequencer();
        EXPECT_TRUE(runUntilCaptured(output, output.frames(seconds), midway)) << "the capture stalled";
        stopSequencer();
        output.capture->stop();
        return {output.capture->channel(0), output.capture->channel(1), output.capture->xrunsWhileRecording(),
                output.rate};
    }
};

// Describes onsets that differ from where they should be.
std::string offGrid(const std::vector<std::size_t>& heard, const std::vector<std::size_t>& expected) {
    std::ostringstream out;
    if (heard.size() != expected.size()) out << heard.size() << " onsets instead of " << expected.size() << "; ";
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i)
        if (heard[i] != expected[i]) out << "onset " << i << " at frame " << heard[i] << ", not " << expected[i] << "; ";
    return out.str();
}

// --- The rhythm ---

class RhythmOnJack : public SequencerOnJack, public ::testing::WithParamInterface<int> {};

// At 240 BPM a step is 3000 frames at 48 kHz and swing 60 adds 594 frames
// after every odd step: whole frames, so the grid is exact.
TEST_P(RhythmOnJack, EveryOnsetOfEightCyclesLiesOnTheGridEvenWithTheInterfaceHeld20Ms) {
    const int swing = GetParam();
    const std::vector<int> pattern{0, 1, 3, 4, 6, 7, 9, 10, 12, 14, 15};
    const double stepSeconds = 60.0 / 240 / 4;
    const double extra = stepSeconds * swing / 100.0 * 0.33;
    const double cycle = 16 * stepSeconds + 8 * extra;
    const int cycles = 8;

    playAndJudge(
        cycles * cycle + 0.3, {0},
        [&] {
            applyTempoText(state, "240");
            state.swingAmount = swing;
            for (int step : pattern) (*currentPattern(state))[0][step] = StepState::Trigger;
        },
        [&](const Recording& rec) -> std::string {
            const std::vector<std::size_t> heard = onsets(rec.left);
            if (heard.empty()) return "nothing heard";
            // Step n from the start: n steps of 3000 frames, and an extra
            // after each odd step.
            const std::size_t extraFrames = std::lround(extra * 48000);
            std::vector<std::size_t> expected;
            for (int c = 0; c <= cycles; ++c)
                for (int step : pattern) {
                    const std::size_t n = c * 16 + step;
                    const std::size_t frame = heard[0] + n * 3000 + (n / 2) * extraFrames;
                    if (frame < rec.left.size()) expected.push_back(frame);
                }
            return offGrid(heard, expected);
        },
        [] { std::this_thread::sleep_for(20ms); });
}

INSTANTIATE_TEST_SUITE_P(Swing, RhythmOnJack, ::testing::Values(0, 60),
                         [](const auto& info) { return "Swing" + std::to_string(info.param); });

// Slices that follow the tempo: the 10 ms click cut at 180 BPM and played at
// 240 lasts 7.5 ms, and every onset still lies on the grid to the frame.
TEST_F(SequencerOnJack, StretchedToTheTempoTheOnsetsStayOnTheGridAndTheClicksShorten) {
    const int cycles = 4;
    playAndJudge(
        cycles * 1.0 + 0.3, {0},
        [] {
            applyTempoText(state, "240");
            state.sourceBpm = 180;
            state.stretchToTempo = true;
            for (int step = 0; step < 16; step += 2) (*currentPattern(state))[0][step] = StepState::Trigger;
            prepareStretchedSlices();
            while (stretchesUnderWay()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        },
        [&](const Recording& rec) -> std::string {
            const std::vector<std::size_t> heard = onsets(rec.left);
            if (heard.empty()) return "nothing heard";
            std::vector<std::size_t> expected;
            for (std::size_t frame = heard[0]; frame < rec.left.size(); frame += 6000) expected.push_back(frame);
            std::string problems = offGrid(heard, expected);
            std::size_t last = heard[0];
            for (std::size_t i = heard[0]; i < heard[0] + 2000; ++i)
                if (std::abs(rec.left[i]) > 1e-3f) last = i;
            const double heardFrames = static_cast<double>(last + 1 - heard[0]);
            if (std::abs(heardFrames - 360) > 48)
                problems += "a click sounds " + std::to_string(heardFrames) + " frames, not 360";
            return problems;
        });
    state.stretchToTempo = false;
}

// --- Scenes ---

// Scene 1 plays slice 0 on the left, scene 2 slice 1 on the right, every
// step, both at `bpm`.
void programTwoScenes(const char* bpm) {
    applyTempoText(state, bpm);
    for (int step = 0; step < 16; ++step) (*state.scenes[0].pattern)[0][step] = StepState::Trigger;
    for (int step = 0; step < 16; ++step) (*state.scenes[1].pattern)[1][step] = StepState::Trigger;
    state.scenes[1].bpm = std::stod(bpm);
}

// Describes what differs from scene 1 heard on `firstSteps` steps from the
// first onset, `stepFrames` apart, and scene 2 on every step after them.
std::string firstSceneThenSecond(const Recording& rec, std::size_t stepFrames, std::size_t firstSteps) {
    const std::vector<std::size_t> left = onsets(rec.left);
    const std::vector<std::size_t> right = onsets(rec.right);
    if (left.empty()) return "nothing heard";
    std::vector<std::size_t> expectedLeft, expectedRight;
    for (std::size_t n = 0; n < firstSteps; ++n) expectedLeft.push_back(left[0] + n * stepFrames);
    for (std::size_t n = firstSteps; left[0] + n * stepFrames < rec.right.size(); ++n)
        expectedRight.push_back(left[0] + n * stepFrames);
    return offGrid(left, expectedLeft) + offGrid(right, expectedRight);
}

TEST_F(SequencerOnJack, AQueuedSceneIsHeardFromTheFirstStepOfTheNextCycle) {
    playAndJudge(
        2.9, {-1, 1}, [] { programTwoScenes("240"); },
        [](const Recording& rec) -> std::string {
            // The old scene plays whole cycles; the queued one every step
            // from the boundary on.
            const std::size_t first = onsets(rec.left).size();
            if (first < 16 || first % 16 != 0) return std::to_string(first) + " steps of the first scene";
            return firstSceneThenSecond(rec, 3000, first);
        },
        [] { queueScene(1); });
}

// At 60 BPM a cycle is 4 s and its last step sounds from 3.75 s: a scene asked
// for as that step sounds is heard from the next cycle's first step.
TEST_F(SequencerOnJack, ASceneAskedForDuringTheLastStepIsHeardFromTheNextCycle) {
    bool asked = false;
    const QMetaObject::Connection lastStep =
        QObject::connect(&SequencerTransport::instance(), &SequencerTransport::playingStepChanged, [&](int step) {
            if (step == 15 && !std::exchange(asked, true)) queueScene(1);
        });
    playAndJudge(
        5.0, {-1, 1},
        [&] {
            asked = false;
            programTwoScenes("60");
        },
        [](const Recording& rec) { return firstSceneThenSecond(rec, 12000, 16); });
    QObject::disconnect(lastStep);
}

// --- Flams ---

TEST_F(SequencerOnJack, FlamHitsComeAThirdOfAStepApart) {
    // Four flams a cycle at 120 BPM: steps 6000 frames apart at 48 kHz, the
    // hits of a flam 2000 frames apart, every one on the audio clock.
    playAndJudge(
        4 * 2.0 + 0.2, {0},
        [] {
            for (int step : {0, 4, 8, 12}) (*currentPattern(state))[0][step] = StepState::Flame;
        },
        [&](const Recording& rec) -> std::string {
            const std::vector<std::size_t> heard = onsets(rec.left);
            if (heard.empty()) return "nothing heard";
            std::vector<std::size_t> expected;
            for (std::size_t flam = 0;; ++flam) {
                const std::size_t step = heard[0] + flam * 4 * 6000;
                if (step >= rec.left.size()) break;
                for (std::size_t hit = 0; hit < 3; ++hit)
                    if (step + hit * 2000 < rec.left.size()) expected.push_back(step + hit * 2000);
            }
            return offGrid(heard, expected);
        });
}

// At 40 BPM the hits of a flam are 125 ms apart: Stop once the first is heard
// and the other two never sound, while the first, a held sound of 0.3 s,
// plays on whole.
TEST_F(SequencerOnJack, StopBetweenTheHitsOfAFlamSilencesTheHitsNotBegunAndTheFirstPlaysOn) {
    // A recording broken by xruns is made again, up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        stopSequencer();
        state = State{};
        JackOutputCapture output;
        ASSERT_NO_FATAL_FAILURE(output.open("norv-sequencer", 2));
        loadClickSlices(output.rate, {0});
        const std::size_t held = output.frames(0.3);
        std::fill_n(state.audioBuffer->getChannelData(0), held, 0.5f);
        state.slices[0]->end = 0.3;
        invalidateSliceEffectsCache();
        loadScene(0);
        applyTempoText(state, "40");
        (*currentPattern(state))[0][0] = StepState::Flame;
        output.capture->start();
        startSequencer();
        for (int polls = 0; onsets(output.capture->channel(0)).empty(); ++polls) {
            ASSERT_LT(polls, 2000) << "the first hit never came";
            ASSERT_TRUE(output.captureFor(0.002));
        }
        stopSequencer();
        ASSERT_TRUE(output.captureFor(0.8));
        output.capture->stop();
        if (output.capture->xrunsWhileRecording() > 0) continue;

        const std::vector<float> left = output.capture->channel(0);
        const std::vector<std::size_t> heard = onsets(left);
        ASSERT_EQ(heard.size(), 1u);
        const std::size_t quietFrom = heard[0] + held;
        for (std::size_t i = heard[0] + output.frames(0.01); i < quietFrom - output.frames(0.01); ++i)
            ASSERT_GT(std::abs(left[i]), 0.1f) << "the first hit was cut " << (i - heard[0]) / output.rate << " s in";
        for (std::size_t i = quietFrom + output.frames(0.01); i < left.size(); ++i) ASSERT_EQ(left[i], 0.0f) << i;
        return;
    }
    GTEST_SKIP() << "the server reported xruns during every recording";
}

}  // namespace
}  // namespace norv::test
