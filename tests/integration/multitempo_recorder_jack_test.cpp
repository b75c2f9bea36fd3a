// The multi-tempo recorder on the JACK server: a take recorded with REC is a
// whole number of 4096-frame blocks and, placed by its first sound, equals
// what the server heard over the same span, sample for sample, no block missing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

#include "integration/multitempo_jack_fixture.h"
#include "io/wav_encoder.h"
#include "multitempo/multitempo_players.h"
#include "multitempo/multitempo_recorder.h"
#include "multitempo/multitempo_take.h"
#include "multitempo/stereo_wav_fixture.h"
#include "support/scripted_dialogs.h"

namespace norv::test {
namespace {

class MultiTempoRecorderOnJack : public MultiTempoOnJack {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(openPlayers("norv-mt-recorder", 6));
    }

    static std::vector<std::int16_t> asPcm16(const std::vector<float>& x) {
        std::vector<std::int16_t> out(x.size());
        std::transform(x.begin(), x.end(), out.begin(), [](float v) { return pcm16FromSample(v); });
        return out;
    }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
};

TEST_F(MultiTempoRecorderOnJack, TakeEqualsWhatTheServerHeardInWholeBlocks) {
    StereoWav take;
    std::size_t heardDuringTake = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString path = folder.filePath(QString("take%1.wav").arg(attempt));
        dialogs->savePaths.push_back(path);
        MultiTempoPlayers players;
        MultiTempoRecorder recorder(players);
        output.capture->start();
        ASSERT_TRUE(output.captureUntil(output.frames(0.3)));
        const std::size_t recPressed = output.capture->recordedFrames();
        recorder.toggle();  // starts the players too
        ASSERT_TRUE(state.multiTempoPlaying);
        ASSERT_TRUE(output.captureUntil(output.frames(4.3), std::chrono::seconds(15)));
        recorder.toggle();
        heardDuringTake = output.capture->recordedFrames() - recPressed;
        ASSERT_FALSE(state.multiTempoPlaying);
        ASSERT_TRUE(output.captureUntil(output.frames(5.3)));
        output.capture->stop();
        take = readStereoWav(path);
        if (output.capture->xrunsWhileRecording() == 0) break;
        if (attempt == 2) GTEST_SKIP() << "the server reported xruns during every recording";
    }
    ASSERT_TRUE(dialogs->notices.empty()) << dialogs->notices.front().toStdString();
    ASSERT_EQ(take.channels, 2);
    EXPECT_EQ(take.rate, static_cast<std::uint32_t>(rate));
    ASSERT_FALSE(take.left.empty());
    EXPECT_EQ(take.left.size() % kTakeBlockFrames, 0u);
    // Every block of the span: at most the block being filled when REC was
    // pressed again is missing, and the device's buffer.
    EXPECT_GE(take.left.size() + 2 * kTakeBlockFrames, heardDuringTake);
    EXPECT_LE(take.left.size(), heardDuringTake + kTakeBlockFrames);

    const auto heardLeft = asPcm16(output.capture->channel(0));
    const auto heardRight = asPcm16(output.capture->channel(1));
    const auto firstSound = [](const std::vector<std::int16_t>& x) {
        return static_cast<std::size_t>(std::find_if(x.begin(), x.end(), [](std::int16_t v) { return v != 0; }) - x.begin());
    };
    // The take's first sound is the first the server heard: that places the
    // take in what was heard, and from there every sample is the same. Not a
    // correlation over every seventh sample: with these flat bursts it can
    // peak a frame off, depending on where the hits fall on that grid.
    ASSERT_LT(firstSound(take.left), take.left.size());
    ASSERT_GE(firstSound(heardLeft), firstSound(take.left));
    const std::size_t lag = firstSound(heardLeft) - firstSound(take.left);
    ASSERT_LE(lag + take.left.size(), heardLeft.size());
    for (std::size_t i = 0; i < take.left.size(); ++i) {
        ASSERT_EQ(take.left[i], heardLeft[lag + i]) << "left, take frame " << i;
        ASSERT_EQ(take.right[i], heardRight[lag + i]) << "right, take frame " << i;
    }
    // Both players are in it, on their own sides.
    EXPECT_GE(onsets(output.capture->channel(0), output.frames(0.2)).size(), 4u);
    EXPECT_GE(onsets(output.capture->channel(1), output.frames(0.2)).size(), 6u);
}

}  // namespace
}  // namespace norv::test
