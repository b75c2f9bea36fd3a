#pragma once
// Playing the slices: the computer keys of `window` and the notes of MIDI
// input go to the note dispatcher, and MIDI access is requested (its answer
// only updates the status later).
class QWidget;

namespace norv {

void startPerformanceInput(QWidget* window);

}  // namespace norv
