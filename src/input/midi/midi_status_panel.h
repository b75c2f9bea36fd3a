#pragma once
// `midiStatus`: the dot, the status text and the device names. The status
// is shown on it by midi_status_display as MIDI access answers and ports
// come and go.
class QWidget;

namespace norv {

QWidget* buildMidiStatusPanel();

}  // namespace norv
