#pragma once
// The sample's own tempo ("Original tempo", `sourceBpm`, with "Use guess"
// taking Guess tempo's proposal) and the "Stretch to tempo" switch
// (`stretchToTempo`) with its hint (`stretchStatus`), which says what the
// switch does at the sequencer's tempo or why it does nothing. While the
// switch is on, the slices' stretched frames are prepared ahead.
class QWidget;

namespace norv {

QWidget* buildStretchControls();

}  // namespace norv
