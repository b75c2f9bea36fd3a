#pragma once
// The rebuilds that follow a change of the slice list as a whole (import,
// Clear, detection, a slice made or deleted): the list, the pattern grid,
// then the waveform.
namespace norv {

void refreshAfterSliceListChange();

}  // namespace norv
