#pragma once
// The MIDI clock follows the sync choice: it is followed while the chosen
// source is "MIDI clock" and can work, and sent while "Send MIDI clock" is
// on. The choice's "MIDI clock" entry is unavailable while no MIDI input
// answers; the clock's notices reach the sync status line.
namespace norv {

void followSyncChoiceWithMidiClock();

}  // namespace norv
