#pragma once
// MIDI input: the status line, the message handler and the hand-over of notes
// to the note dispatcher. Everything here runs on the user-interface thread.
#include "input/midi/midi_backend.h"
#include "input/midi/midi_message.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace norv {

// Receives the notes MIDI plays: note-on with velocity above 0, note-off with
// velocity 0, and when each is to act. The window wires it to the note
// dispatcher's MIDI entry, which follows the keyboard's rules except that MIDI
// notes light no on-screen key.
using MidiNoteHandler = std::function<void(int note, int velocity, const MidiNoteTiming& timing)>;
void setMidiNoteHandler(MidiNoteHandler handler);

// Receives the MIDI clock's messages (isClockMessage) from every input, and
// when each arrived on the output clock where its system tells.
using MidiClockHandler = std::function<void(std::span<const unsigned char> message, std::optional<double> when)>;
void setMidiClockHandler(MidiClockHandler handler);

// Told the names of the MIDI inputs each time the set changes (none when no
// MIDI system answers).
using MidiInputsHandler = std::function<void(const std::vector<std::string>& names)>;
void setMidiInputsHandler(MidiInputsHandler handler);

// Asks for MIDI access without waiting for the answer: the status line shows
// "MIDI: Disconnected" until the MIDI systems answer, then follows the device
// set; every device port is listened to. JACK MIDI comes through the output's
// own JACK client (the output context is opened if need be), and follows it
// when its server restarts or starts late.
void initMIDI();
// The same with other MIDI systems than this machine's.
void initMIDI(MidiBackendConnector connect);
// Closes every port and forgets the access (also done when the application quits).
void shutdownMIDI();

// One complete MIDI message from any input: flashes the status dot, hands
// note-on/note-off on channel 1 to the note handler and the clock's messages
// to the clock handler.
void handleMidiMessage(std::span<const unsigned char> message, const MidiNoteTiming& timing = {});

}  // namespace norv
