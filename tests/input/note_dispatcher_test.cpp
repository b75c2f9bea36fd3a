/*
 * Notes go in through the virtual keyboard and MIDI entry points, and the tests look at the state
 * both share: playingSources for the voices and pressedKeys for the held flags. In trigger mode a
 * note picks a slice by position, counted from note 60. In sampler mode it plays the editing
 * slice, with the voice filed under samplerVoiceKey. Velocity 0 is the note-off.
 */
#include "input/midi_mode.h"
#include "input/note_dispatcher.h"
#include "keyboard_fixture.h"

namespace norv::test {
namespace {

using NoteDispatcherTest = KeyboardTest;

TEST_F(NoteDispatcherTest, TriggerNotesOutsideTheSlicePositionsAreIgnored) {
    addSlices(3);
    // Three slices take notes 60 to 62, so 59 and 63 are the nearest misses, and 0 and 127 the
    // ends of the MIDI range.
    for (int note : {0, 59, 63, 64, 127}) {
        handleVirtualMidiMessage(note, 100);
        handleVirtualMidiMessage(note, 0);
    }
    EXPECT_TRUE(state.playingSources.empty());
    EXPECT_TRUE(state.pressedKeys.empty());
    // 62 - 60 = 2 is the last slice, and velocity 1 is the softest that still counts as a note-on.
    handleVirtualMidiMessage(62, 1);
    EXPECT_TRUE(sounding(2));
}

TEST_F(NoteDispatcherTest, KeyboardAndMidiShareTheHeldFlags) {
    addSlices(2);
    handleVirtualMidiMessage(60, 127);
    const auto voice = state.playingSources.at(0);
    handleMidiNote(60, 90);
    EXPECT_EQ(state.playingSources.at(0), voice) << "a held slice restarted from the other source";
    handleMidiNote(60, 0);
    EXPECT_FALSE(sounding(0));
    handleMidiNote(60, 90);
    EXPECT_NE(state.playingSources.at(0), voice) << "after its note-off the next note-on starts again";
}

TEST_F(NoteDispatcherTest, NoteOffFadesOutShotAndLoopSlices) {
    for (SliceMode mode : {SliceMode::Shot, SliceMode::Loop}) {
        state.slices.clear();
        // A held flag left from the previous round would make the next note-on look like a repeat
        // and start nothing.
        state.pressedKeys.clear();
        addSlices(1, mode);
        handleVirtualMidiMessage(60, 127);
        const auto voice = state.playingSources.at(0);
        handleVirtualMidiMessage(60, 0);
        EXPECT_FALSE(sounding(0)) << sliceModeName(mode);
        EXPECT_FALSE(held(0)) << sliceModeName(mode);
    }
}

TEST_F(NoteDispatcherTest, SamplerNotesNeedAnEditingSliceStillInTheList) {
    addSlices(2);
    selectSamplerMode();
    handleVirtualMidiMessage(65, 127);
    EXPECT_FALSE(held(samplerVoiceKey(65))) << "no editing slice";

    // The copy has the same contents but is another object, so being in the list is a matter of
    // identity, not of equal fields.
    auto removed = std::make_shared<Slice>(*state.slices[1]);
    state.selectedSliceForEditing = removed;
    handleVirtualMidiMessage(65, 127);
    EXPECT_TRUE(state.playingSources.empty()) << "an editing slice no longer in the list played";

    state.selectedSliceForEditing = state.slices[1];
    // No note-off followed the refused note-ons, so this one sounds because they left no held flag
    // behind.
    handleVirtualMidiMessage(65, 127);
    EXPECT_TRUE(sounding(samplerVoiceKey(65)));
    state.selectedSliceForEditing.reset();
    handleVirtualMidiMessage(65, 0);
    EXPECT_FALSE(sounding(samplerVoiceKey(65))) << "the note-off stops the voice without an editing slice";
    EXPECT_FALSE(held(samplerVoiceKey(65)));
}

TEST_F(NoteDispatcherTest, SamplerAndSliceVoicesLeaveEachOtherAlone) {
    addSlices(2, SliceMode::Loop);
    handleVirtualMidiMessage(60, 127);
    state.selectedSliceForEditing = state.slices[0];
    selectSamplerMode();
    // Note 60 is still held from trigger mode, yet it starts a voice here because the sampler
    // voice has a key of its own.
    handleVirtualMidiMessage(60, 127);
    EXPECT_TRUE(sounding(0));
    EXPECT_TRUE(sounding(samplerVoiceKey(60)));
    handleVirtualMidiMessage(60, 0);
    EXPECT_TRUE(sounding(0));
}

}  // namespace
}  // namespace norv::test
