/*
 * Feeds key events to the started main window and checks which voices sound, which keys count as
 * held, and which shortcuts fire. Results are read from shared state: playingSources holds the
 * sounding voices and pressedKeys the held flags. Both use the slice position as the key in
 * trigger mode and samplerVoiceKey(note) in sampler mode, so the mode at the moment of an event
 * decides which voice it reaches. Transport and scene shortcuts are replaced by the fixture with
 * recorders (starts, stops, queuedScenes), so they change no sequencer state.
 */
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "editor/editor_actions.h"
#include "input/midi_mode.h"
#include "keyboard_fixture.h"

namespace norv::test {
namespace {

using ComputerKeysTest = KeyboardTest;

TEST_F(ComputerKeysTest, HoldingAKeyPlaysOnceAndItsReleaseStopsTheSlice) {
    addSlices(4);
    press(Qt::Key_A, "a");
    ASSERT_TRUE(sounding(0));
    // Kept to compare identity later: a restarted slice would sit under the same key 0, so
    // sounding(0) alone could not tell a restart from an uninterrupted voice.
    const auto first = state.playingSources.at(0);
    press(Qt::Key_A, "a", {}, true);
    press(Qt::Key_A, "a", {}, true);
    EXPECT_EQ(state.playingSources.at(0), first) << "an automatic repeat restarted the slice";
    // Some platforms report a key kept down as repeated release and press pairs, both flagged as
    // automatic. Taking such a release at face value would cut the slice while the finger is still
    // on the key.
    send(QEvent::KeyRelease, Qt::Key_A, "a", {}, true);
    EXPECT_TRUE(held(0)) << "the release of an automatic repeat counted";
    release(Qt::Key_A, "a");
    EXPECT_FALSE(held(0));
    EXPECT_FALSE(sounding(0));
}

// One key press as the platform reports it, and the slice position it must play. The position is
// also the voice key in trigger mode.
struct SliceKeyCase {
    const char* name;
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers;
    int position;
};

// The same key can arrive with different text: Ctrl+S comes as the control character 0x13 or as
// the letter s, and both must reach position 2.
TEST_F(ComputerKeysTest, SliceKeysPlayTheirPositionsByTheCharacterTheyType) {
    // The last case plays position 18, so 19 slices are the fewest that give every case a slice.
    addSlices(19);
    const SliceKeyCase cases[] = {
        {"lower-case a", Qt::Key_A, "a", {}, 0},
        {"shifted A", Qt::Key_A, "A", Qt::ShiftModifier, 0},
        {"Ctrl+S (control character)", Qt::Key_S, QString(QChar(0x13)), Qt::ControlModifier, 2},
        {"Ctrl+S (letter)", Qt::Key_S, "s", Qt::ControlModifier, 2},
        {"P", Qt::Key_P, "p", {}, 15},
        {"ç", Qt::Key_Ccedilla, QString::fromUtf8("ç"), {}, 16},
        {"á", Qt::Key_Aacute, QString::fromUtf8("á"), {}, 17},
        {"ª", Qt::Key_ordfeminine, QString::fromUtf8("ª"), {}, 18},
    };
    for (const auto& c : cases) {
        press(c.key, c.text, c.modifiers);
        EXPECT_TRUE(sounding(c.position)) << c.name;
        release(c.key, c.text, c.modifiers);
        EXPECT_FALSE(held(c.position)) << c.name;
        // Cases share positions (0 twice, 2 twice), so a voice left over from one case could make
        // the next pass without playing.
        state.playingSources.clear();
    }
}

TEST_F(ComputerKeysTest, KeysPastTheSliceCountDoNothing) {
    addSlices(2);
    press(Qt::Key_S, "s");
    press(Qt::Key_E, "e");
    release(Qt::Key_S, "s");
    EXPECT_TRUE(state.playingSources.empty());
    EXPECT_TRUE(state.pressedKeys.empty() || !held(2));
}

// In sampler mode the position becomes a note counted up from 60, so W at position 1 plays 61. Two
// limits apply: the position must lie below the slice count, and the key must be on the piano map.
TEST_F(ComputerKeysTest, SamplerModeKeysPlayTheEditingSliceOnlyWithinTheSliceCountAndThePianoMap) {
    // With 19 slices the slice count admits positions 15 to 18, so only the piano map can be what
    // silences the four keys below.
    addSlices(19);
    state.selectedSliceForEditing = state.slices[3];
    selectSamplerMode();
    press(Qt::Key_W, "w");
    EXPECT_TRUE(sounding(samplerVoiceKey(61)));
    // The first pair fixes the element type of the list; the plain braces after it convert to that
    // type.
    for (auto [key, text] : {std::pair{int(Qt::Key_P), QString("p")}, {Qt::Key_Ccedilla, QString::fromUtf8("ç")},
                             {Qt::Key_Aacute, QString::fromUtf8("á")}, {Qt::Key_ordfeminine, QString::fromUtf8("ª")}})
        press(key, text);
    EXPECT_EQ(state.playingSources.size(), 1u) << "a key outside the piano map played";
    release(Qt::Key_W, "w");
    EXPECT_FALSE(sounding(samplerVoiceKey(61)));

    // Now the slice count is the limit. Positions 0 to 3 remain, so A, W, S and E play notes 60 to
    // 63, while D (64) and K stay silent. The slice being edited, index 3, is still in the list.
    state.slices.resize(4);
    for (auto [key, text] : {std::pair{int(Qt::Key_A), "a"}, {Qt::Key_W, "w"}, {Qt::Key_S, "s"}, {Qt::Key_E, "e"},
                             {Qt::Key_D, "d"}, {Qt::Key_K, "k"}})
        press(key, text);
    EXPECT_EQ(state.playingSources.size(), 4u);
    EXPECT_FALSE(sounding(samplerVoiceKey(64)));
}

TEST_F(ComputerKeysTest, ASamplerNoteReleasedInTriggerModeLeavesItsVoiceUntilPressedAgainInSamplerMode) {
    addSlices(4, SliceMode::Loop);
    state.selectedSliceForEditing = state.slices[0];
    selectSamplerMode();
    press(Qt::Key_S, "s");  // note 62
    selectTriggerMode();
    // The release looks for voice 2, while the press started the voice of note 62, so neither that
    // voice nor its flag is touched.
    release(Qt::Key_S, "s");  // read as the release of position 2
    EXPECT_TRUE(sounding(samplerVoiceKey(62)));
    EXPECT_TRUE(held(samplerVoiceKey(62)));

    selectSamplerMode();
    // The flag for note 62 is still set here, yet this press must leave the key in a state where
    // the next release, again read as note 62, ends the voice.
    press(Qt::Key_S, "s");
    EXPECT_TRUE(sounding(samplerVoiceKey(62)));
    release(Qt::Key_S, "s");
    EXPECT_FALSE(sounding(samplerVoiceKey(62)));
    EXPECT_FALSE(held(samplerVoiceKey(62)));
}

TEST_F(ComputerKeysTest, SwitchingModesStopsNoVoiceAndClearsNoFlag) {
    addSlices(4, SliceMode::Loop);
    press(Qt::Key_A, "a");
    selectSamplerMode();
    selectTriggerMode();
    EXPECT_TRUE(sounding(0));
    EXPECT_TRUE(held(0));
}

TEST_F(ComputerKeysTest, LosingTheFocusReleasesTheHeldKeys) {
    addSlices(4, SliceMode::Loop);
    press(Qt::Key_A, "a");
    press(Qt::Key_W, "w");
    // A window that loses the focus gets no release for keys still down, so deactivation has to
    // stand in for those releases.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_FALSE(held(0));
    EXPECT_FALSE(held(1));
    EXPECT_FALSE(sounding(0));
    EXPECT_FALSE(sounding(1));
    // A flag left set would make this look like a key already down, and the press would be
    // ignored.
    press(Qt::Key_A, "a");
    EXPECT_TRUE(sounding(0)) << "the key stayed stuck";
}

// A loop whose slice list was cleared has no STOP button left: Escape, with
// the focus anywhere in the window, silences it, every other voice and the
// preview.
TEST_F(ComputerKeysTest, EscapeSilencesEverythingEvenALoopWhoseSliceIsGone) {
    addSlices(4, SliceMode::Loop);
    // addSlices writes to the state without announcing a change, so the on-screen keys must be
    // rebuilt before one can be clicked.
    rebuildKeyboard();
    for (KeyboardKey* key : keyboardKeys())
        if (key->letter() == "A") QTest::mouseClick(key, Qt::LeftButton);  // the on-screen key plays slice 0
    ASSERT_TRUE(sounding(0));
    selectSamplerMode();
    state.selectedSliceForEditing = state.slices[1];
    press(Qt::Key_D, "d");
    playFullAudio();
    ASSERT_FALSE(state.playingSources.empty());
    ASSERT_TRUE(state.fullAudioSource);
    clearAllSlices();
    ASSERT_FALSE(state.playingSources.empty()) << "clearing stops nothing";

    QSpinBox* bpm = controls().bpmInput;
    bpm->setFocus();
    QTest::keyClick(bpm, Qt::Key_Escape);
    EXPECT_TRUE(state.playingSources.empty());
    EXPECT_FALSE(state.fullAudioSource);
}

// A selector with the focus would take S and L as the first letters of its
// entries ("Short", "Long"), a digit as the start of a step count: they stay
// the window's keys and leave it as it is. Its arrow keys still work.
TEST_F(ComputerKeysTest, AFocusedSelectorLeavesTheSliceKeysToTheSlices) {
    // A widget gains real keyboard focus only in an active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // L is position 14, so it needs 15 slices.
    addSlices(15, SliceMode::Loop);
    auto* mode = window->findChild<QComboBox*>("reverbMode");
    ASSERT_NE(mode, nullptr);
    mode->setFocus(Qt::TabFocusReason);
    QTest::keyPress(mode, Qt::Key_L);
    EXPECT_TRUE(sounding(14));
    QTest::keyRelease(mode, Qt::Key_L);
    QTest::keyPress(mode, Qt::Key_S);
    EXPECT_TRUE(sounding(2));
    QTest::keyRelease(mode, Qt::Key_S);
    EXPECT_EQ(mode->currentText(), "Short");
    EXPECT_EQ(state.effects.reverb.mode, ReverbMode::Short);
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(state.effects.reverb.mode, ReverbMode::Long);

    window->showView(View::Sequencer);
    QComboBox* steps = controls().stepCountSelect;
    steps->setFocus(Qt::TabFocusReason);
    // Digit 2 asks for scene index 1, even though the focused selector could search its entries
    // for it.
    QTest::keyClick(steps, Qt::Key_2);
    EXPECT_EQ(queuedScenes, (std::vector<int>{1}));
    EXPECT_EQ(steps->currentText(), "16 — 4/4");
}

// Typing "130" into the tempo field sets the tempo; it asks for no scene, and
// letters and Space typed there play nothing and leave the transport alone.
TEST_F(ComputerKeysTest, WhatIsTypedIntoTheTempoFieldIsText) {
    // Three slices give a (position 0) and s (position 2) something to play, so silence below
    // shows the letters were kept as text.
    addSlices(3);
    window->showView(View::Sequencer);
    QSpinBox* bpm = controls().bpmInput;
    bpm->setFocus();
    QTest::keyClick(bpm, Qt::Key_A, Qt::ControlModifier);  // select all
    QTest::keyClicks(bpm, "130");
    // As shortcuts, the digits 1 and 3 would have queued scenes 0 and 2.
    EXPECT_TRUE(queuedScenes.empty());
    EXPECT_EQ(bpm->cleanText(), "130");
    EXPECT_EQ(currentSceneOf(state).bpm, 130);

    QTest::keyClicks(bpm, "as ");
    EXPECT_TRUE(state.playingSources.empty());
    EXPECT_EQ(starts, 0);
    // Space stops only a playing sequencer, so the flag is set to make a wrongly handled Space
    // show up in stops.
    state.isSequencerPlaying = true;
    QTest::keyClick(bpm, Qt::Key_Space);
    EXPECT_EQ(stops, 0);
    state.isSequencerPlaying = false;
}

// A slice key held down before the focus went to a text field is released there.
TEST_F(ComputerKeysTest, ASliceKeyHeldIntoATextFieldIsReleasedThere) {
    addSlices(1, SliceMode::Loop);
    press(Qt::Key_A, "a");
    ASSERT_TRUE(sounding(0));
    QSpinBox* bpm = controls().bpmInput;
    // The press went to the window but the release goes to the field. If the field kept it, the
    // loop would play on with its flag set.
    release(Qt::Key_A, "a", {}, bpm);
    EXPECT_FALSE(held(0));
    EXPECT_FALSE(sounding(0));
}

// The scene index is the digit minus one, so of these six presses only the plain 8 counts, as
// index 7.
TEST_F(ComputerKeysTest, DigitShortcutsNeedNoCtrlAltOrMetaAndStopAtEight) {
    press(Qt::Key_1, "1", Qt::ControlModifier);
    press(Qt::Key_2, "2", Qt::AltModifier);
    press(Qt::Key_3, "3", Qt::MetaModifier);
    press(Qt::Key_9, "9");
    press(Qt::Key_0, "0");
    press(Qt::Key_8, "8");
    EXPECT_EQ(queuedScenes, (std::vector<int>{7}));
}

// Outside the Sequencer view Space only stops a playing sequencer; in it, it
// also starts a stopped one. Either way it then presses no focused button.
TEST_F(ComputerKeysTest, SpaceIsTheTransportKeyInTheSequencerViewAndElsewhereOnlyStops) {
    QPushButton* button = controls().seqStopBtn;
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(clicks, 1) << "Space lost its ordinary effect in the editor";

    // Set by hand, and still true after the next Space, because the recorder only counts the stop.
    // That is why it is cleared by hand before the start is checked.
    state.isSequencerPlaying = true;
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(clicks, 1) << "Space still pressed the focused button";

    window->showView(View::Sequencer);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(stops, 2);
    state.isSequencerPlaying = false;
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(clicks, 1) << "Space pressed the focused button in the Sequencer view";
}

}  // namespace
}  // namespace norv::test
