// Which voice is registered under a slice position, and when the clean-up
// timer and the edge-drag restarts change that.
#include <gtest/gtest.h>

#include <QTest>

#include "voice_fixture.h"

namespace norv::test {
namespace {

std::shared_ptr<Voice> voiceOf(int position) {
    auto it = state.playingSources.find(VoiceKey{position});
    return it == state.playingSources.end() ? nullptr : it->second;
}

TEST_F(VoiceTest, NothingHappensWithoutSampleOrForDisabledOrMissingSlice) {
    auto slice = addSlice(0, 1024);
    slice->mode = SliceMode::Loop;
    playSlice(0);
    const auto sounding = voiceOf(0);
    ASSERT_TRUE(sounding);

    slice->enabled = false;
    playSlice(0);
    playSlice(7);
    EXPECT_EQ(voiceOf(0), sounding);
    EXPECT_FALSE(voiceOf(7));

    slice->enabled = true;
    state.audioBuffer.reset();
    playSlice(0);
    EXPECT_EQ(voiceOf(0), sounding);
}

TEST_F(VoiceTest, ShotVoiceIsForgottenShortlyAfterItsEnd) {
    addSlice(0, 82);  // 20 ms
    playSlice(0);
    ASSERT_TRUE(voiceOf(0));
    ASSERT_TRUE(voiceOf(0)->token);
    EXPECT_TRUE(QTest::qWaitFor([] { return !voiceOf(0); }, 2000));
}

TEST_F(VoiceTest, CleanUpTimerOfAReplacedVoiceLeavesTheNewerOneAlone) {
    auto slice = addSlice(0, 82);  // 20 ms: its timer fires after about 30 ms
    playSlice(0);
    slice->end = 8.0;  // the next voice lasts 8 s
    playSlice(0);
    const auto newer = voiceOf(0);
    QTest::qWait(300);
    EXPECT_EQ(voiceOf(0), newer);
}

// Two octaves down a 1 s slice sounds for 4 s: its voice stays registered
// (so a new start still fades it) until then.
TEST_F(VoiceTest, ShotVoiceOfAPitchedSliceStaysForItsPitchedLength) {
    addSlice(0, kSampleFrames)->pitch = 0.25;
    playSlice(0);
    const auto voice = voiceOf(0);
    QTest::qWait(1500);
    EXPECT_EQ(voiceOf(0), voice);
}

TEST_F(VoiceTest, StopSliceForgetsTheVoiceAndIgnoresPositionsWithoutOne) {
    addSlice(0, 1024);
    playSlice(0);
    stopSlice(0);
    EXPECT_FALSE(voiceOf(0));
    EXPECT_NO_THROW(stopSlice(0));
    EXPECT_NO_THROW(stopSlice(3));
}

TEST_F(VoiceTest, EdgeChangeRestartsASoundingSliceAfterTheFirstCallRecorded) {
    auto slice = addSlice(0, 1024);
    slice->mode = SliceMode::Loop;

    updatePlayingSliceAudio(0);  // nothing sounds: nothing is remembered
    EXPECT_FALSE(slicePrevValues.contains(0));

    playSlice(0);
    const auto first = voiceOf(0);
    slice->end = 2000.0 / kRate;
    updatePlayingSliceAudio(0);  // first sight of this slice: only records
    EXPECT_EQ(voiceOf(0), first);
    EXPECT_EQ(slicePrevValues.at(0).end, slice->end);

    updatePlayingSliceAudio(0);  // unchanged
    EXPECT_EQ(voiceOf(0), first);

    slice->start = 10.0 / kRate;
    updatePlayingSliceAudio(0);
    const auto restarted = voiceOf(0);
    ASSERT_TRUE(restarted);
    EXPECT_NE(restarted, first);
    EXPECT_EQ(slicePrevValues.at(0).start, slice->start);
}

// Replacing the slice list stops nothing: the loop sounds on under its position.
TEST_F(VoiceTest, EmptyingTheSliceListLeavesALoopRegistered) {
    addSlice(0, 1024)->mode = SliceMode::Loop;
    playSlice(0);
    const auto loop = voiceOf(0);
    state.slices.clear();
    updatePlayingSliceAudio(0);
    EXPECT_EQ(voiceOf(0), loop);
    stopSlice(0);
    EXPECT_FALSE(voiceOf(0));
}

}  // namespace
}  // namespace norv::test
