#pragma once
// The "Transient Sensitivity" section: the slider's read-out and Auto Detect.
namespace norv {

// Replaces the slice list with the slices found at the slider's sensitivity,
// then rebuilds the list, the grid and the waveform. Nothing without a sample.
void detectTransients();

}  // namespace norv
