#pragma once
// Slice by Grid: the division selector (a count or a note length at the
// sequencer's tempo), the count, where a note grid starts, the Slice by Grid
// button and Guess tempo, which proposes a tempo for the user to accept.
class QWidget;

namespace norv {

QWidget* buildGridControls();

}  // namespace norv
