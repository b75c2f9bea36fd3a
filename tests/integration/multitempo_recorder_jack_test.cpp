// The multi-tempo recorder on the JACK server: a take recorded with REC is a
// whole number of 4096-frame blocks and, placed by its first sound, equals
// what the server heard over the same span, sample for sample, no block missing.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>

#include <algorithm>
#include <cstdint>

#include "integration/multitempo_jack_fixture.h"
#include "io/wav_encoder.h"
#include "multitempo/multitempo_players.h"
#include "multitempo/multitempo_recorder.h"
#include "multitempo/multitempo_take.h"
#include "multitempo/stereo_wav_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/lost_stretch.h"
#include "support/slice_over.h"
#include "support/wait_until.h"
#include "playing/slice_playing.h"

namespace norv::test {
namespace {

std::vector<std::int16_t> asPcm16(const std::vector<float>& x) {
    std::vector<std::int16_t> out(x.size());
    std::transform(x.begin(), x.end(), out.begin(), [](float v) { return pcm16FromSample(v); });
    return out;
}

class MultiTempoRecorderOnJack : public MultiTempoOnJack {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(openPlayers("norv-mt-recorder", 6));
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
        QSignalSpy saved(&recorder, &MultiTempoRecorder::takeSaved);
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
        ASSERT_TRUE(waitUntil([&] { return saved.count() > 0; }, std::chrono::seconds(10)));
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

// The window's thread held up longer than the capture node's blocks last
// (about 5 s): the blocks it could not hand over are lost, but the take keeps
// its length, silence in their place, so everything after lies where the
// server heard it; the notice tells how much was lost.
class MultiTempoRecorderHeldUp : public MultiTempoOnJack {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(openPlayers("norv-mt-held-up", 14));
        if (IsSkipped()) return;
        // A held sound under the hits, so the stretch lost is not silence.
        state.slices.push_back(sliceOver(0, 1.0, SliceMode::Loop, 0.3));
    }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
};

TEST_F(MultiTempoRecorderHeldUp, TheTakeKeepsItsLengthWithSilenceWhereBlocksWereLost) {
    const QString path = folder.filePath("take.wav");
    dialogs->savePaths.push_back(path);
    MultiTempoPlayers players;
    MultiTempoRecorder recorder(players);
    QSignalSpy saved(&recorder, &MultiTempoRecorder::takeSaved);
    output.capture->start();
    playSlice(2);
    ASSERT_TRUE(output.captureUntil(output.frames(0.4)));
    const std::size_t recPressed = output.capture->recordedFrames();
    recorder.toggle();
    ASSERT_TRUE(output.captureUntil(output.frames(1.4)));
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));  // no event is handled meanwhile
    ASSERT_TRUE(output.captureUntil(output.frames(10), std::chrono::seconds(15)));
    recorder.toggle();
    ASSERT_TRUE(waitUntil([&] { return saved.count() > 0; }, std::chrono::seconds(10)));
    stopSlice(2);
    output.capture->stop();
    if (output.capture->xrunsWhileRecording() > 0) GTEST_SKIP() << "the server reported xruns";

    double lostSeconds = 0;
    ASSERT_NO_FATAL_FAILURE(checkLostNotice(dialogs->notices, 0.5, 2.5, lostSeconds));

    const StereoWav take = readStereoWav(path);
    const auto heardLeft = asPcm16(output.capture->channel(0));
    const auto heardRight = asPcm16(output.capture->channel(1));
    // Placed by the first hit: the first change of level after REC.
    const auto firstChange = [](const std::vector<std::int16_t>& x, std::size_t from) {
        std::size_t i = from;
        while (i + 1 < x.size() && x[i + 1] == x[from]) ++i;
        return i + 1;
    };
    const std::size_t takeHit = firstChange(take.left, 0);
    ASSERT_LT(takeHit, take.left.size());
    const std::size_t heardHit = firstChange(heardLeft, recPressed);
    ASSERT_GE(heardHit, takeHit);
    const std::size_t lag = heardHit - takeHit;
    ASSERT_LE(lag + take.left.size(), heardLeft.size());
    // Every frame is what the server heard at its time, but for one stretch of silence.
    std::optional<Stretch> gap;
    ASSERT_NO_FATAL_FAILURE(findLostStretch(
        0, take.left.size(),
        [&](std::size_t i) { return take.left[i] == heardLeft[lag + i] && take.right[i] == heardRight[lag + i]; },
        [&](std::size_t i) { return take.left[i] == 0 && take.right[i] == 0; }, gap));
    ASSERT_TRUE(gap) << "no silence where the blocks were lost";
    EXPECT_NEAR(static_cast<double>(gap->end - gap->begin) / rate, lostSeconds, 0.006);
    EXPECT_GT(take.left.size() - gap->end, static_cast<std::size_t>(rate)) << "the take goes on after the gap";
}

}  // namespace
}  // namespace norv::test
