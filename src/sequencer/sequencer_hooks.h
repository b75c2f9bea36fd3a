#pragma once
// What start-up and the keyboard shortcuts ask of the sequencer.
namespace norv {

void stopSequencer();         // stops playback and the scene queue
void queueScene(int index);   // the scene to switch to at the end of the bar

}  // namespace norv
