#pragma once
// The master volume: not a node of the graph but a number in [0, 1] held in
// the project, which every voice's level is scaled by when it starts (and the
// waveform display reads when it draws).
namespace norv {

double masterVolume();
// Stores the value, clamped to [0, 1], and announces the change.
void setMasterVolume(double value);

}  // namespace norv
