// The sequencer loop export while a live loop sounds on the JACK server: a
// heavy bar renders beside it, the live output goes on sample for sample
// from before the click until after the file is saved, and the live voice
// stays the only one registered.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

#include "audio/engine/audio_buffer.h"
#include "playing/master_volume.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "sequencer/export/loop_export.h"
#include "sequencer/scenes/scenes.h"
#include "support/jack_output.h"
#include "support/scripted_dialogs.h"
#include "support/slice_over.h"
#include "support/test_env.h"
#include "support/wait_until.h"
#include "support/whole_take.h"

namespace norv::test {
namespace {

constexpr float kLiveValue = 0.5f;  // the sample's first second; a sine follows
constexpr int kExportSlices = 32;
constexpr double kBpm = 40;  // a 6 s bar

class LoopExportBesideLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
        ASSERT_NO_FATAL_FAILURE(output.open("norv-loop-export", 20));
        ASSERT_TRUE(dir.isValid());
        state = State{};
        makeSceneCurrent(state, 0);
        currentSceneOf(state).bpm = kBpm;
        state.sampleName = "live.wav";

        const double rate = output.rate;
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(5 * rate), rate);
        for (std::size_t i = 0; i < sample->length(); ++i)
            sample->getChannelData(0)[i] =
                i < static_cast<std::size_t>(rate) ? kLiveValue : static_cast<float>(0.4 * std::sin(0.02 * i));
        state.audioBuffer = sample;

        // Slice 0: the live loop, with no steps; the rest: a flam on every step.
        state.slices.push_back(sliceOver(0.25, 0.75, SliceMode::Loop, 0.8));
        for (int i = 0; i < kExportSlices; ++i) {
            state.slices.push_back(sliceOver(1 + i * 0.125, 1 + (i + 1) * 0.125, SliceMode::Shot, 0.05));
            for (int step = 0; step < 16; ++step) (*currentPattern(state))[i + 1][step] = StepState::Flame;
        }
        setMasterVolume(0.5);
        invalidateSliceEffectsCache();
    }
    void TearDown() override {
        stopSlice(0);
        state = State{};
        invalidateSliceEffectsCache();
        setMasterVolume(kStartMasterVolume);
    }


    JackOutputCapture output;
    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
};

TEST_F(LoopExportBesideLive, LiveLoopSoundsOnUntouchedWhileTheBarRendersAndSaves) {
    std::size_t atClick = 0, atSave = 0;
    int takes = 0;
    TAKE_WHOLE_OR_SKIP([&] {
        dialogs->saveRequests.clear();
        const QString path = dir.filePath(QString("loop%1.wav").arg(++takes));
        dialogs->savePaths = {path};
        return output.record([&] {
            playSlice(0);
            const auto liveVoice = state.playingSources.at(VoiceKey{0});
            ASSERT_TRUE(output.captureFor(0.3));

            atClick = output.captured();
            exportSequencerLoop();
            ASSERT_TRUE(waitUntil([&] { return !dialogs->saveRequests.empty(); }, std::chrono::seconds(60)));
            ASSERT_TRUE(waitForBackgroundWork());
            atSave = output.captured();
            ASSERT_EQ(state.playingSources.size(), 1u);
            ASSERT_EQ(state.playingSources.at(VoiceKey{0}), liveVoice);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.size(), 44 + 2 * static_cast<qint64>(std::ceil(240 / kBpm * output.rate)));

            ASSERT_TRUE(output.captureFor(0.3));
            stopSlice(0);
            ASSERT_TRUE(output.captureFor(0.3));
        });
    });
    EXPECT_GT(atSave, atClick) << "the live output ran on while the bar rendered";

    const double level = kLiveValue * 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
    // Held at one level from before the click until after the save.
    ASSERT_NO_FATAL_FAILURE(output.checkHeldAcross(level, atClick, atSave));
}

}  // namespace
}  // namespace norv::test
