#pragma once
// The MIDI systems of this machine: the ALSA sequencer when there is one, and
// JACK through the program's own JACK client (reachable while its server runs).
#include "audio/engine/device/jack_client_host.h"
#include "input/midi/midi_backend.h"

namespace norv {

// JACK MIDI rides on `jack`, the output's JACK client; none without it.
std::vector<std::unique_ptr<MidiBackend>> connectSystemMidi(std::shared_ptr<engine::JackClientHost> jack);

}  // namespace norv
