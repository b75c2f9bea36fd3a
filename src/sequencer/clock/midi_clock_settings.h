#pragma once
// The stored sync settings as the MIDI clock takes them at start-up: it is
// followed when "sync" is "midiclock", and sent when "sendMidiClock" is true.
namespace norv {

void applyStoredMidiClockSettings();

}  // namespace norv
