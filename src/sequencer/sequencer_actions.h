#pragma once
// What the sequencer's controls, the keys and start-up ask of it. Each
// operation changes the record and announces what changed (Change::Pattern for
// steps, flags and step count; Change::Scene for the current, queued or filled
// scenes), and the sequencer's views follow.
#include <string_view>

#include "sequencer/sequencer_hooks.h"

namespace norv {

// Transport: startSequencer and stopSequencer are in sequencer_hooks.h.

// Completes the current pattern for the present slices and step count and
// has the grid rebuilt.
void initSequencerGrid();

// Scenes (queueScene is in sequencer_hooks.h).
void loadScene(int sceneIdx);   // makes a scene current at once
void showCurrentScene();        // has every view follow the current scene
void updateSceneButtons();      // has the scene buttons repainted
void copyScene(int sceneIdx);   // the current scene onto another, deep
// A click on a scene button: the scene is queued, or with `copy` (Shift
// held) the current scene is copied onto it.
void pressSceneButton(int sceneIdx, bool copy);
// Plays every filled scene one cycle each, in order, over and over; without a
// filled scene shows "No filled scenes to play".
void startScenePlayback();

// The grid's controls.
void clearSequencer();                  // asks first; empties the shown rows
void changeStepCount(int steps);
void changeTempo(std::string_view text);  // ignored outside 40 to 300
void changeSwing(int percent);
void clickStep(int row, int step);
void clickMute(int row);
void clickSolo(int row);

}  // namespace norv
