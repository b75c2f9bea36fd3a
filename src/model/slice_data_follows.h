#pragma once
// Per-slice data held outside the Slice record (the pattern rows, mute and
// solo flags of every scene, the multi-tempo slots and the highlight) is keyed
// by slice position. When the list gains or loses slices one at a time, that
// data moves with its slice: call this with the list as it was before, once
// the list is changed. Data of a slice that left the list goes with it.
// Positions past the end of the old list keep their distance from its end.
// The keys and notes that play a position, its colour and the sounding voices
// stay with the position. Replacing the whole list does not call this.
#include <vector>

#include "model/state.h"

namespace norv {

void moveSliceDataWithSlices(State& s, const std::vector<SliceRef>& before);

}  // namespace norv
