#pragma once
// The note dispatcher: every note the computer keyboard or MIDI plays goes
// through here. Trigger mode plays slice position note - 60; sampler mode
// plays the editing slice at the note's pitch. A held flag per key
// (state.pressedKeys), shared by both sources, keeps a held note from starting
// again until its note-off. Runs on the user-interface thread.
namespace norv {

// Velocity above 0 is a note-on, 0 a note-off. In sampler mode the on-screen
// key of the note stays lit while the note is held.
void handleVirtualMidiMessage(int note, int velocity);

// The same rules for notes from MIDI input, which light no on-screen key.
void handleMidiNote(int note, int velocity);

}  // namespace norv
