#pragma once
// The "Transient Sensitivity" section: the sensitivity slider with its
// read-out, the detector selector, Auto Detect, Slice by Grid, Snap to zero,
// Clear and Export WAV.
class QWidget;

namespace norv {

QWidget* buildDetectionSection();

}  // namespace norv
