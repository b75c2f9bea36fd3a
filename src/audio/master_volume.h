#pragma once
// The master volume: not a node of the graph but a number in [0, 1] that every
// voice reads when it starts (and the waveform display when it draws). Its
// value lives in the control `masterVolume`; without a window (tests, tools)
// it is held here.

namespace norv {

inline constexpr double kStartMasterVolume = 0.7;

double masterVolume();
// Moves the control when there is one (which updates its read-out and the
// waveform as the user's move would), else sets the value held here.
void setMasterVolume(double value);

// Shows the value in `volumeValue` (x 100, rounded) and redraws the waveform
// whenever the control moves.
void wireOutputControls();

}  // namespace norv
