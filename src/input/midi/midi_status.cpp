/*
 * Maps the state of MIDI access and the device names to the texts and colours of the status line.
 */
#include "input/midi/midi_status.h"

namespace norv {

MidiStatusView midiStatusView(MidiAccess access, const std::vector<std::string>& deviceNames) {
    switch (access) {
    case MidiAccess::Pending:
        return {"--f-fg3", "MIDI: Disconnected", "--f-fg3", ""};
    case MidiAccess::Failed:
        return {"--f-danger", "MIDI: Unavailable", "--f-danger", "Web MIDI not supported"};
    case MidiAccess::Granted:
        break;
    }
    // Only granted access gets here; the names are then joined in the order given, as "A, B".
    if (deviceNames.empty()) return {"--f-warning", "MIDI: No devices", "--f-warning", "Connect a MIDI device"};
    std::string line;
    for (const auto& name : deviceNames) {
        if (!line.empty()) line += ", ";
        line += name;
    }
    return {kMidiConnectedColor, "MIDI: Connected", kMidiConnectedColor, line};
}

}  // namespace norv
