#pragma once
// What start-up and the keyboard shortcuts ask of the sequencer.
class QWidget;

namespace norv {

void startSequencer();        // plays the current scene from its first step
void stopSequencer();         // stops playback and the scene queue
void queueScene(int index);   // the scene to switch to at the end of the bar
// Whether `window` shows the Sequencer view now.
bool sequencerViewShown(const QWidget* window);

}  // namespace norv
