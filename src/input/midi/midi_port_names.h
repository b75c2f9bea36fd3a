#pragma once
// Naming of MIDI source ports: how the ALSA sequencer and JACK spell them,
// which of them are devices, and the name shown to the user.
#include <string>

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

}  // namespace norv
