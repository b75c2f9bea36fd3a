// The multi-tempo recorder on an offline output: what REC captures from the
// record tap, the file it offers, and its notices.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "audio/effects/slice_effects.h"
#include "io/wav_encoder.h"
#include "model/state.h"
#include "multitempo/multitempo_players.h"
#include "multitempo/multitempo_recorder.h"
#include "multitempo/stereo_wav_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

constexpr double kRate = 48000;
constexpr std::size_t kBlock = kTakeBlockFrames;

// The time at which the render has delivered exactly `blocks` capture blocks.
double afterBlocks(std::size_t blocks) { return (static_cast<double>(blocks * kBlock) + 256) / kRate; }

class MultiTempoRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        clearRecord();
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(kRate), kRate);
        for (std::size_t i = 0; i < sample->length(); ++i)
            sample->getChannelData(0)[i] = static_cast<float>(0.6 * std::sin(0.01 * static_cast<double>(i)));
        state.audioBuffer = sample;
        // Two slices apart on the stereo field, at tempos of their own.
        for (double pan : {-0.6, 0.3}) {
            auto slice = std::make_shared<Slice>();
            slice->start = pan < 0 ? 0 : 0.5;
            slice->end = slice->start + 0.2;
            slice->pan = pan;
            state.slices.push_back(slice);
        }
        state.multiTempoSlices = {MultiTempoSlot{0, 150, 80, true, std::nullopt},
                                  MultiTempoSlot{1, 100, 100, true, std::nullopt}};
        offline = std::make_shared<engine::OfflineAudioContext>(2, static_cast<std::size_t>(2 * kRate), kRate);
        installOutputContext(offline, state.effects);
    }
    void TearDown() override { clearRecord(); }

    // The record as at start, so no test sees another's slices, slots or take.
    static void clearRecord() {
        state = State{};
        invalidateSliceEffectsCache();
    }

    // Passes every 25 ms of audio time while the players run.
    void tickPasses(MultiTempoPlayers& players) {
        for (double t = 0.025; t < 2; t += 0.025) offline->suspend(t, [&players] { players.multiTempoPlay(); });
    }

    struct Rendered {
        std::vector<float> left, right;
    };
    Rendered render() {
        auto out = offline->startRendering();
        return {{out->getChannelData(0), out->getChannelData(0) + out->length()},
                {out->getChannelData(1), out->getChannelData(1) + out->length()}};
    }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
    std::shared_ptr<engine::OfflineAudioContext> offline;
};

TEST_F(MultiTempoRecorderTest, TakeHoldsWholeBlocksOfWhatTheOutputPlayedAndIsOfferedAsAStereoWav) {
    const QString path = folder.filePath("take.wav");
    dialogs->savePaths.push_back(path);
    MultiTempoPlayers players;
    MultiTempoRecorder recorder(players);
    QSignalSpy saved(&recorder, &MultiTempoRecorder::takeSaved);
    tickPasses(players);

    recorder.toggle();  // REC with the players stopped starts them
    EXPECT_TRUE(state.mtRecording);
    EXPECT_TRUE(state.multiTempoPlaying);
    offline->suspend(afterBlocks(12), [&] {
        EXPECT_EQ(state.mtRecLength, static_cast<long long>(12 * kBlock));
        recorder.toggle();
    });
    const Rendered out = render();

    EXPECT_FALSE(state.mtRecording);
    EXPECT_FALSE(state.multiTempoPlaying);  // REC again stopped them
    EXPECT_EQ(state.mtRecLength, 0);
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_TRUE(QRegularExpression(R"(^norv_multitempo_\d{8}_\d{6}\.wav$)")
                    .match(dialogs->saveRequests[0].suggestedName)
                    .hasMatch())
        << dialogs->saveRequests[0].suggestedName.toStdString();
    ASSERT_EQ(dialogs->saveRequests[0].filters.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].filters[0].name, "WAV Audio");
    EXPECT_TRUE(dialogs->notices.empty());

    // Written in the background, then announced.
    ASSERT_TRUE(waitUntil([&] { return saved.count() > 0; }, 10s));
    EXPECT_EQ(saved.at(0).at(0).toString(), path);
    EXPECT_EQ(QFile(path).size(), 196652);  // twelve blocks: 44 + 49,152 frames x 4 bytes
    const StereoWav wav = readStereoWav(path);
    EXPECT_EQ(wav.dataSize, 12 * kBlock * 4);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000u);
    ASSERT_EQ(wav.left.size(), 12 * kBlock);
    // The take is the output from the frame REC was pressed, sample for sample.
    int sounding = 0;
    for (std::size_t i = 0; i < wav.left.size(); ++i) {
        ASSERT_EQ(wav.left[i], pcm16FromSample(out.left[i])) << "left, frame " << i;
        ASSERT_EQ(wav.right[i], pcm16FromSample(out.right[i])) << "right, frame " << i;
        sounding += wav.left[i] != 0 && wav.left[i] != wav.right[i];
    }
    EXPECT_GT(sounding, 10000);  // both players were heard, apart on the stereo field
    // The players started with the take: 0.1 s of silence first.
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.1 * kRate); ++i) ASSERT_EQ(wav.left[i], 0) << i;
}

TEST_F(MultiTempoRecorderTest, RecPressedTwiceWithinTheFirstBlockSavesNothingAndSaysSo) {
    MultiTempoPlayers players;
    MultiTempoRecorder recorder(players);
    recorder.toggle();
    recorder.toggle();
    EXPECT_FALSE(state.multiTempoPlaying);
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_EQ(dialogs->notices[0], "Nada foi gravado. Ativa pelo menos uma slice e tenta de novo.");
    EXPECT_TRUE(dialogs->saveRequests.empty());

    // Blocks the render delivers afterwards are no take's.
    render();
    EXPECT_EQ(state.mtRecLength, 0);
}

TEST_F(MultiTempoRecorderTest, StoppingThePlayersLeavesTheTakeRunning) {
    dialogs->savePaths.push_back(folder.filePath("take.wav"));
    MultiTempoPlayers players;
    MultiTempoRecorder recorder(players);
    players.play();
    const double start = *state.multiTempoSlices[0].nextNoteTime;
    tickPasses(players);
    offline->suspend(0.5, [&] {
        recorder.toggle();  // the players run already: they are not restarted
        EXPECT_EQ(*state.multiTempoSlices[0].nextNoteTime - start,
                  std::ceil((0.5 + 0.1 - start) / 0.4 - 1e-9) * 0.4);
    });
    offline->suspend(0.8, [&] { players.stop(); });
    offline->suspend(1.9, [&] {
        EXPECT_TRUE(state.mtRecording);
        EXPECT_GE(state.mtRecLength, static_cast<long long>(1.3 * kRate) - static_cast<long long>(kBlock));
        recorder.toggle();
    });
    render();
    EXPECT_EQ(dialogs->saveRequests.size(), 1u);
}

TEST_F(MultiTempoRecorderTest, TakeAtItsLongestStopsWithANoticeAndKeepsWhatItHolds) {
    const QString path = folder.filePath("long.wav");
    dialogs->savePaths.push_back(path);
    MultiTempoPlayers players;
    MultiTempoRecorder recorder(players, nullptr, 3 * kBlock);
    QSignalSpy saved(&recorder, &MultiTempoRecorder::takeSaved);
    tickPasses(players);
    recorder.toggle();
    render();
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_EQ(dialogs->notices[0], kTakeAtLimitNotice);
    ASSERT_TRUE(waitUntil([] { return !state.mtRecording; }, 2s));  // ended right after the capture callback
    EXPECT_FALSE(state.multiTempoPlaying);
    ASSERT_TRUE(waitUntil([&] { return saved.count() > 0; }, 10s));
    EXPECT_EQ(QFile(path).size(), 44 + static_cast<qint64>(3 * kBlock) * 4);
}

}  // namespace
}  // namespace norv::test
