#pragma once
// JACK MIDI through the program's own JACK client, the one that plays its
// output: the client's MIDI input port "midi_in" listens to every device port
// opened, and its events are read in the client's process callback, on the
// server's real-time thread, without locking or allocating. When a server
// stops and a new client takes over, the open ports report themselves dead
// and are opened again on the new client.
#include "audio/engine/device/jack_client_host.h"
#include "input/midi/midi_backend.h"

namespace norv {

inline constexpr const char* kJackMidiInputPort = "midi_in";

// With bridgedByAlsa, the ports JACK mirrors from the ALSA sequencer
// ("system" and "a2j") are left to the ALSA sequencer, so no device is heard twice.
std::unique_ptr<MidiBackend> connectJackMidi(std::shared_ptr<engine::JackClientHost> host, bool bridgedByAlsa);

}  // namespace norv
