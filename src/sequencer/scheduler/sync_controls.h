#pragma once
// The sync controls of the sequencer's transport row: the selector "Sync"
// (objectName syncSelector) and the check box "Send MIDI clock"
// (sendMidiClock). Both show and set the stored choice; an entry that cannot
// work is disabled, its tooltip saying why.
class QWidget;

namespace norv {

QWidget* makeSyncControls();

// Keeps the JACK entry's availability with the output: "no JACK server"
// while the output does not play to JACK.
void followOutputForJackSync();

}  // namespace norv
