#pragma once
// A running JACK server as a MIDI system, through the JACK client library
// (which also tells when the server goes away). Messages are read on the
// server's real-time thread and handed on without locking or allocating.
// No server is ever started.
#include "input/midi/midi_backend.h"

namespace norv {

// Null when no JACK server runs under the name JACK_DEFAULT_SERVER gives.
// With bridgedByAlsa, the ports JACK mirrors from the ALSA sequencer
// ("system" and "a2j") are left to the ALSA sequencer, so no device is heard twice.
std::unique_ptr<MidiBackend> connectJackMidi(bool bridgedByAlsa);

}  // namespace norv
