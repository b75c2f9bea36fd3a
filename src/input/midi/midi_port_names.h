#pragma once
// Naming of MIDI source ports: how the ALSA sequencer and JACK spell them,
// which of them are devices, and the name shown to the user.
#include "input/midi/midi_backend.h"

#include <string>
#include <vector>

namespace norv {

// The client name of every connection the program makes to a MIDI system.
inline constexpr const char* kMidiClientName = "Norv MIDI";

struct MidiPortName {
    std::string client;
    std::string port;

    bool operator==(const MidiPortName&) const = default;
};

// A JACK port name, "client:port".
MidiPortName splitJackPortName(const std::string& fullName);
// An ALSA sequencer port as RtMidi lists it, "client:port 20:0".
MidiPortName splitAlsaPortName(const std::string& listedName);

// The program's own ports and the system's MIDI-through port are not devices.
// JACK renames a client whose name is taken by appending "-01", "-02", ...
bool isDevicePort(const MidiPortName& name);

// "nanoKEY2 MIDI 1" for a port named after its client, "VMPK Output:out" otherwise.
std::string deviceDisplayName(const MidiPortName& name);

// The sequencer address ("20:0") of an ALSA port as RtMidi lists it; "" when it has none.
std::string alsaSequencerAddress(const std::string& listedName);

// A JACK port as the program lists it. A port that bridges an ALSA sequencer
// port (PipeWire's MIDI bridge) names it in its aliases, as
// "alsa:seq:default:client_20:capture_0" and "nanoKEY2:nanoKEY2 MIDI 1": it
// then gets the sequencer port's address as device key and is shown under the
// sequencer port's name, like the same port listed by the ALSA sequencer.
MidiPortInfo describeJackPort(const std::string& fullName, const std::vector<std::string>& aliases);

}  // namespace norv
