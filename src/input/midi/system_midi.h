#pragma once
// The MIDI systems of this machine: the ALSA sequencer when there is one, and
// a JACK server when one runs.
#include "input/midi/midi_backend.h"

namespace norv {

std::vector<std::unique_ptr<MidiBackend>> connectSystemMidi();

}  // namespace norv
