/*
 * Collects the MIDI systems that could be connected, ALSA before JACK.
 */
#include "input/midi/system_midi.h"

#include "input/midi/alsa_midi_backend.h"
#include "input/midi/jack_midi_backend.h"

namespace norv {

std::vector<std::unique_ptr<MidiBackend>> connectSystemMidi(std::shared_ptr<engine::JackClientHost> jack) {
    std::vector<std::unique_ptr<MidiBackend>> systems;
    if (auto alsa = connectAlsaMidi()) systems.push_back(std::move(alsa));
    // Taken before JACK is tried, because JACK's connection is told whether ALSA is there.
    const bool bridgedByAlsa = !systems.empty();
    if (auto midi = connectJackMidi(std::move(jack), bridgedByAlsa)) systems.push_back(std::move(midi));
    return systems;
}

}  // namespace norv
