// A key press on a minute-long slice through the effects starts its voice
// without holding up the window's event loop: the voice starts from the first
// frames of its buffer while a worker computes the rest, far enough ahead
// that the output, playing at its own pace, never reaches frames not yet
// computed. With the reverb, whose wet signal is scaled by its peak over the
// whole slice, that holds once the measures of the slice's chain were taken
// ahead after the change of effects; a press before then runs the stages
// before the reverb over all of the slice.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <cmath>

#include "../app/window_fixture.h"
#include "audio/effects/effect_chain.h"
#include "audio/effects/slice_effects.h"
#include "audio/effects/slice_frames.h"
#include "audio/effects/voice_buffer_filler.h"
#include "audio/engine/audio_context.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/output_stage.h"
#include "audio/voice.h"
#include "audio/voices.h"
#include "effects/effects_ahead.h"
#include "model/changes.h"
#include "playing/slice_playing.h"
#include "stretch/slice_stretch.h"
#include "model/state.h"
#include "support/loop_watchdog.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

// The window's thread may not be held up for more than 16 ms; the margin is
// for a loaded test machine (measured in the thread's own CPU time, so other
// programs' use of the processor does not count).
constexpr auto kLongestBusyGap = 16ms + 4ms;
constexpr auto kLongestWallGap = 250ms;

struct Rack {
    const char* name;
    Effects effects;
    bool stretched = false;  // following the tempo, 96 to 120 BPM, its stretch not ready
};

Effects rack(bool compressor) {
    Effects fx;
    fx.compressor = {6, 80, compressor};
    fx.overdrive = {40, 60, true};
    fx.decimator = {8, 50, true};
    return fx;
}

class LongSlicePressFixture : public WindowTest {
protected:
    static constexpr double kRate = 48000;
    static constexpr double kSeconds = 60;

    void SetUp() override {
        WindowTest::SetUp();
        start();
        engine::AudioContextOptions options;
        options.backend = engine::AudioContextOptions::Backend::Silent;
        options.silentSampleRate = kRate;
        auto context = std::make_shared<engine::AudioContext>(options);
        context->resume();
        installOutputContext(context, state.effects);

        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(kSeconds * kRate), kRate);
        float* data = sample->getChannelData(0);
        for (std::size_t i = 0; i < sample->length(); ++i)
            data[i] = static_cast<float>(0.5 * std::sin(0.03 * i) * std::sin(0.0007 * i) + 0.1 * std::sin(0.9 * i));
        state.audioBuffer = sample;
        auto slice = std::make_shared<Slice>();
        slice->start = 0;
        slice->end = kSeconds;
        auto warmUp = std::make_shared<Slice>();
        warmUp->start = 0;
        warmUp->end = 0.1;
        state.slices = {slice, warmUp};
        invalidateSliceEffectsCache();
    }

    void TearDown() override {
        stopAllSound();
        waitForVoiceBuffersFilled();
        waitUntil([] { return !effectsMeasuresUnderWay(); }, 60s);
        waitUntil([] { return !stretchesUnderWay(); }, 60s);
        state.stretchToTempo = false;
        invalidateSliceStretches();
        state.playingSources.clear();
        state.slices.clear();
        state.audioBuffer.reset();
        state.effects = Effects{};
        invalidateSliceEffectsCache();
        WindowTest::TearDown();
    }

    // The key of slice 0 pressed as the platform delivers it, from the event loop.
    void pressSliceKeyFromTheLoop() {
        QTimer::singleShot(0, window.get(), [this] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, {}, "a");
            QApplication::sendEvent(window.get(), &press);
        });
    }

    // The first voice of a run builds the output's graph; that is not
    // what is measured.
    void warmUp() {
        playSlice(1);
        stopSlice(1);
        pumpEvents(50ms);
    }

    // Presses the key of slice 0 and waits for its voice's buffer.
    std::shared_ptr<engine::AudioBuffer> pressAndWaitForVoice() {
        watchdog.reset();
        pressSliceKeyFromTheLoop();
        if (!waitUntil([] { return state.playingSources.contains(VoiceKey{0}); }, 5s)) return nullptr;
        pumpEvents(100ms);
        return state.playingSources.at(VoiceKey{0})->source->buffer();
    }

    LoopWatchdog watchdog;
};

class LongSlicePress : public LongSlicePressFixture, public ::testing::WithParamInterface<Rack> {};

TEST_P(LongSlicePress, PressingKeepsTheLoopTurningAndTheVoiceNeverOutrunsItsEffects) {
    state.effects = GetParam().effects;
    if (GetParam().stretched) {
        state.stretchToTempo = true;
        state.sourceBpm = 96;
        setTempo(state, 120);
    }
    const double heardFor = GetParam().stretched ? 0.8 * kSeconds : kSeconds;
    warmUp();
    watchdog.reset();
    pressSliceKeyFromTheLoop();
    ASSERT_TRUE(waitUntil([] { return state.playingSources.contains(VoiceKey{0}); }, 5s)) << "no voice";
    pumpEvents(100ms);
    EXPECT_LE(watchdog.longestBusyGap(), kLongestBusyGap);
    EXPECT_LE(watchdog.longestGap(), kLongestWallGap);

    const auto buffer = state.playingSources.at(VoiceKey{0})->source->buffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->length(), static_cast<std::size_t>(heardFor * kRate));
    waitForVoiceBuffersFilled();
    EXPECT_TRUE(buffer->filled());
    pumpEvents(100ms);  // the output plays on over frames the worker published
    EXPECT_EQ(buffer->framesMissed(), 0u) << "the voice reached frames before they were computed";
}

// The compressor measures the level of the whole slice first (a pass over
// its frames, a few milliseconds for a minute). A stretched slice is
// stretched as it plays.
INSTANTIATE_TEST_SUITE_P(Racks, LongSlicePress,
                         ::testing::Values(Rack{"OverdriveAndDecimator", rack(false)},
                                           Rack{"CompressorOverdriveAndDecimator", rack(true)},
                                           Rack{"StretchedOverdriveAndDecimator", rack(false), true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace norv::test

namespace norv::test {
namespace {

Effects everyEffect(double compressorRatio) {
    Effects fx = rack(true);
    fx.compressor.ratio = compressorRatio;
    fx.reverb = {ReverbMode::Long, 40, true};
    return fx;
}

// Slice 0 through `effects` over the whole list at once, as a render gives it.
std::vector<float> wholeChainOfSlice(const Effects& effects) {
    const engine::AudioBuffer& sample = *state.audioBuffer;
    std::vector<double> work(sample.length());
    readSliceFrames(sample, 0, *sliceFramesOf(0, state.slices[0]->end, sample), false, work);
    runEffectChain(work, effects, sample.sampleRate());
    return {work.begin(), work.end()};
}

std::vector<float> samplesOf(const engine::AudioBuffer& buffer) {
    const float* data = buffer.getChannelData(0);
    return {data, data + buffer.length()};
}

class LongSlicePressMeasuredAhead : public LongSlicePressFixture {
protected:
    // The effects changed as the rack changes them: the record, then the
    // announcement every view follows.
    static void changeEffects(const Effects& effects) {
        state.effects = effects;
        announce(Change::Effects);
    }

    static bool measuresTakenFor(const Effects& effects) {
        return !framesToMeasureAhead(state.audioBuffer, *state.slices[0], effects) && !effectsMeasuresUnderWay();
    }

    // A press on slice 0 starts its voice without holding up the loop, and
    // the voice plays what the whole-list chain gives with `effects`.
    void pressAndExpectTheWholeChainAtOnce(const Effects& effects) {
        const auto buffer = pressAndWaitForVoice();
        ASSERT_TRUE(buffer) << "no voice";
        EXPECT_LE(watchdog.longestBusyGap(), kLongestBusyGap);
        EXPECT_LE(watchdog.longestGap(), kLongestWallGap);
        waitForVoiceBuffersFilled();
        ASSERT_TRUE(buffer->filled());
        EXPECT_EQ(samplesOf(*buffer), wholeChainOfSlice(effects));
        EXPECT_EQ(buffer->framesMissed(), 0u);
    }
};

TEST_F(LongSlicePressMeasuredAhead, WithTheReverbAPressAfterTheMeasuresKeepsTheLoopTurningAndPlaysTheWholeChain) {
    warmUp();
    const Effects effects = everyEffect(6);
    changeEffects(effects);
    ASSERT_TRUE(waitUntil([&] { return measuresTakenFor(effects); }, 60s));

    pressAndExpectTheWholeChainAtOnce(effects);
}

TEST_F(LongSlicePressMeasuredAhead, AChangeWhileMeasuringIsWhatTheNextPressPlays) {
    warmUp();
    changeEffects(everyEffect(6));
    ASSERT_TRUE(waitUntil([] { return effectsMeasuresUnderWay(); }, 10s)) << "no measures begun";
    // A harder compressor changes the level into the reverb, and so its peak.
    const Effects newer = everyEffect(8);
    changeEffects(newer);
    ASSERT_TRUE(waitUntil([&] { return measuresTakenFor(newer); }, 60s));

    pressAndExpectTheWholeChainAtOnce(newer);
}

}  // namespace
}  // namespace norv::test
