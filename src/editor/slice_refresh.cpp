/*
 * Runs the three rebuilds in turn on each call, unconditionally.
 */
#include "editor/slice_refresh.h"

#include "app/views.h"

namespace norv {

void refreshAfterSliceListChange() {
    updateSlicesList();
    initSequencerGrid();
    drawWaveform();
}

}  // namespace norv
