#pragma once
// The rebuild operations: each reads `state` and redraws one view from
// scratch. The code that changes the record calls them itself (there is no
// change notification); switching views rebuilds nothing.
class QString;

namespace norv {

void updateSlicesList();      // the slice list and the header's slice count, then keyboard and multi-tempo grid
void initSequencerGrid();     // the pattern grid of the active scene, or its empty message
void drawWaveform();          // the waveform with its slice markers; nothing without a sample
void updateSceneButtons();    // the colours of the eight scene buttons
void updateSampleInfo(const QString& filename);  // the sample information panel
void initKeyboard();          // the on-screen keyboard
void updateMultiTempoGrid();  // the multi-tempo cards, creating missing slots

}  // namespace norv
