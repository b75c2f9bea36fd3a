#pragma once
// The ALSA sequencer as a MIDI system, through RtMidi.
#include "input/midi/midi_backend.h"

namespace norv {

// Null when the system has no ALSA sequencer.
std::unique_ptr<MidiBackend> connectAlsaMidi();

}  // namespace norv
