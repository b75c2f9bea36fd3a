#pragma once
// One device, one port: a device can be listed by several MIDI systems (the
// ALSA sequencer, and a JACK server that bridges it) or twice by one, and is
// then opened and heard once.
#include "input/midi/midi_backend.h"

#include <cstddef>
#include <vector>

namespace norv {

struct ListedPort {
    std::size_t system;  // index of the system that lists it
    MidiPortInfo port;

    bool operator==(const ListedPort&) const = default;
};

// Keeps the first port of each device, in the given order; ports without a
// device key are all kept.
std::vector<ListedPort> onePortPerDevice(std::vector<ListedPort> ports);

}  // namespace norv
