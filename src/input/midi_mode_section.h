#pragma once
// The "MIDI Mode" section: `midiModeTrigger` and `midiModeSampler`, one of
// them always checked, and the hint under them.
class QWidget;

namespace norv {

QWidget* buildMidiModeSection();

}  // namespace norv
