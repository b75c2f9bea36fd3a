#pragma once
// Opening one MIDI source port through RtMidi.
#include "input/midi/midi_backend.h"

#include <rtmidi/RtMidi.h>

namespace norv {

// Opens the source port that RtMidi lists as portId on the given system.
// System-exclusive messages are dropped; timing clock and active sensing are
// delivered like every other message. Throws std::runtime_error on failure.
std::unique_ptr<MidiInputConnection> openRtMidiInput(RtMidi::Api api, const std::string& portId, MidiMessageSink& sink);

}  // namespace norv
