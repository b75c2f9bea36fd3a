// The record button and microphone selector without a sound system that has
// inputs: the texts, the selector's entries and choice, the looks, and a
// press of REC with no microphone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <memory>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/decoding/decoder.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "model/state.h"
#include "recording/microphone_list.h"
#include "recording/record_button_look.h"
#include "recording/recording_controls.h"
#include "recording/recording_texts.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

// Follows the failure message in the notice. The first line break ends the message and the second
// leaves the empty line.
const QString kHint = "\n\nMake sure you're using HTTPS or localhost and microphone is connected.";

TEST(RecordingTexts, EachFailureHasItsMessageThenAnEmptyLineAndTheHint) {
    const std::pair<engine::InputFailure, QString> cases[] = {
        {engine::InputFailure::NotFound, "No microphone found. Check your device."},
        {engine::InputFailure::NotReadable, "Microphone is already in use by another application."},
        {engine::InputFailure::Other, "Microphone access denied"},
    };
    for (const auto& [failure, message] : cases) EXPECT_EQ(microphoneFailureNotice(failure), message + kHint);
}

TEST(RecordingTexts, TheNameIsTheMillisecondsSince1970AndEntriesWithoutALabelAreNumbered) {
    EXPECT_EQ(recordingName(1735689600123), "rec_1735689600123.wav");
    EXPECT_EQ(microphoneEntryText("", 2), "Microphone 2");
    EXPECT_EQ(microphoneEntryText("USB Mic", 1), "USB Mic");
}

TEST(RecordingLook, TheRingSpreadsAndFadesOverHalfACycleAndReturns) {
    // Each row is phase, spread, opacity. Up to half a cycle the spread grows as 30 times the
    // phase while the opacity falls from 0.7 to 0: a phase of 0.25 gives 7.5 and 0.35. The second
    // half mirrors the first, so 0.75 gives the same pair.
    const std::tuple<double, double, double> cases[] = {
        {0.0, 0.0, 0.7}, {0.25, 7.5, 0.35}, {0.5, 15.0, 0.0}, {0.75, 7.5, 0.35}, {1.0, 0.0, 0.7}};
    for (const auto& [phase, spread, opacity] : cases) {
        const PulseRing ring = pulseRingAt(phase);
        EXPECT_NEAR(ring.spread, spread, 1e-9) << phase;
        EXPECT_NEAR(ring.opacity, opacity, 1e-9) << phase;
    }
}

// The selector is tested alone, without the record button. The state is global, so it is reset
// before and after each test; otherwise a device chosen in one test would count as the earlier
// choice in the next.
class MicSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = State{};
        select = std::make_unique<QComboBox>();
        followMicChoice(select.get());
    }
    void TearDown() override { state = State{}; }
    std::unique_ptr<QComboBox> select;
};

TEST_F(MicSelectTest, EntriesShowLabelsOrNumbersAndTheFirstBecomesTheChoice) {
    fillMicSelect(select.get(), {{"hw:1", ""}, {"usb", "USB Mic"}, {"hw:2", ""}});
    ASSERT_EQ(select->count(), 3);
    // The number is the entry's place in the list, not a count of the unlabelled ones: the third
    // entry is "Microphone 3" though only one other lacks a label.
    EXPECT_EQ(select->itemText(0), "Microphone 1");
    EXPECT_EQ(select->itemText(1), "USB Mic");
    EXPECT_EQ(select->itemText(2), "Microphone 3");
    EXPECT_EQ(select->itemData(1).toString(), "usb");
    // Nothing was chosen beforehand, so filling the list also writes the first entry's id to the
    // state.
    EXPECT_EQ(state.micDeviceId, "hw:1");
    EXPECT_EQ(select->currentIndex(), 0);
}

TEST_F(MicSelectTest, TheChoiceStaysAcrossRefillsAndAGoneChoiceShowsNoEntry) {
    // Set before the list is filled, as a choice made earlier would be, so the fill has to select
    // it rather than the first entry.
    state.micDeviceId = "usb";
    fillMicSelect(select.get(), {{"hw:1", ""}, {"usb", "USB Mic"}});
    EXPECT_EQ(select->currentIndex(), 1);
    EXPECT_EQ(state.micDeviceId, "usb");
    // The chosen device is now missing. The selector goes to index -1 rather than to "hw:1", and
    // that change of index must not reach the state through followMicChoice, or the choice would
    // be lost.
    fillMicSelect(select.get(), {{"hw:1", ""}});
    EXPECT_EQ(select->currentIndex(), -1);
    EXPECT_EQ(state.micDeviceId, "usb") << "the choice is kept for when it comes back";
}

TEST_F(MicSelectTest, ChoosingAnEntryByKeyboardSetsTheDeviceForTheNextRecording) {
    fillMicSelect(select.get(), {{"hw:1", ""}, {"usb", "USB Mic"}});
    select->show();
    // Moves from the first entry to the second. The new id reaches the state through the
    // connection followMicChoice made in SetUp.
    QTest::keyClick(select.get(), Qt::Key_Down);
    EXPECT_EQ(state.micDeviceId, "usb");
}

TEST_F(MicSelectTest, AnEmptyListEmptiesTheSelector) {
    select->addItem("🎙 Default Microphone", QString());
    fillMicSelect(select.get(), {});
    EXPECT_EQ(select->count(), 0);
    EXPECT_EQ(state.micDeviceId, "");
}

class RecordingWithoutMicrophone : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because the output context is built with the effects held in this
        // state.
        state = State{};
        // An output that plays to no sound system: there are no inputs either.
        installOutputContext(std::make_shared<engine::OfflineAudioContext>(2, 48000, 48000), state.effects);
        controls = makeRecordingControls();
        // The controls come as plain pointers; the fixture takes ownership of both widgets here,
        // and they are deleted with it.
        button.reset(controls.button);
        select.reset(controls.select);
    }
    void TearDown() override { state = State{}; }

    RecordingControls controls{};
    std::unique_ptr<QPushButton> button;
    std::unique_ptr<QComboBox> select;
    ScopedScriptedDialogs dialogs;
};

TEST_F(RecordingWithoutMicrophone, BeforeTheListIsFilledTheSelectorOffersTheDefaultMicrophone) {
    ASSERT_EQ(select->count(), 1);
    EXPECT_EQ(select->itemText(0), "🎙 Default Microphone");
    // The entry's data is an empty string, which as a device id means that no particular
    // microphone is chosen.
    EXPECT_EQ(select->itemData(0).toString(), QString());
    EXPECT_EQ(button->text(), "● REC");
}

TEST_F(RecordingWithoutMicrophone, RecSaysNoMicrophoneWasFoundAndKeepsTheSample) {
    // Kept in a local as well, to check after the failed request that the state still holds this
    // same buffer.
    auto sample = engine::AudioBuffer::create(1, 100, 48000);
    state.audioBuffer = sample;
    state.sampleName = "drums.wav";
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // The notice may come after the click has returned, so it is waited for before the first one
    // is read.
    ASSERT_TRUE(waitUntil([&] { return !dialogs->notices.empty(); }));
    EXPECT_EQ(dialogs->notices[0], "No microphone found. Check your device." + kHint);
    EXPECT_FALSE(state.isRecording);
    EXPECT_EQ(state.audioBuffer, sample);
    EXPECT_EQ(state.sampleName, "drums.wav");
    EXPECT_EQ(button->text(), "● REC");
    // The request is over: the next press asks again.
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // A second notice can only come if the first failure ended its request; a request still marked
    // as pending would swallow this press.
    EXPECT_TRUE(waitUntil([&] { return dialogs->notices.size() == 2; }));
}

TEST_F(RecordingWithoutMicrophone, TheListOfASystemWithoutInputsIsEmpty) {
    populateMicList();
    // The selector starts with its one default entry, so a count of zero shows that the list was
    // really refilled.
    ASSERT_TRUE(waitUntil([&] { return select->count() == 0; }));
    EXPECT_EQ(state.micDeviceId, "");
}

TEST_F(RecordingWithoutMicrophone, StopDoesNothingWhenNoRecordingRuns) {
    stopRecording();
    EXPECT_FALSE(state.isRecording);
    EXPECT_TRUE(dialogs->notices.empty());
}

}  // namespace
}  // namespace norv::test
