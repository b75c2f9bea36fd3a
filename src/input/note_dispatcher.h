#pragma once
// The note dispatcher: every note the computer keyboard or MIDI plays goes
// through here. Trigger mode plays slice position note - 60; sampler mode
// plays the editing slice at the note's pitch. A held flag per key
// (state.pressedKeys), shared by both sources, keeps a held note from starting
// again until its note-off. Runs on the user-interface thread.
#include "input/midi/midi_message.h"

namespace norv {

// Velocity above 0 is a note-on, 0 a note-off. In sampler mode the on-screen
// key of the note stays lit while the note is held.
void handleVirtualMidiMessage(int note, int velocity);

// The same rules for notes from MIDI input, which light no on-screen key;
// voices start and fade at the note's time, and a tap release lets a shot
// slice play out.
void handleMidiNote(int note, int velocity, const MidiNoteTiming& timing = {});

}  // namespace norv
