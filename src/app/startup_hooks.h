#pragma once
// What start-up and the header call into the other subsystems. Each
// subsystem defines its own; until it does, src/app/pending_parts.cpp holds a
// definition that does nothing.
#include "audio/output_stage.h"  // initAudioContext: the audio context and its output stage

namespace norv {

// Wiring of each subsystem's controls to its handlers (start-up step 3).
void wireOutputControls();      // master volume
void wireSampleControls();      // import, delete sample, clear, export WAV
void wireWaveformControls();    // zoom and the pointer on the waveform
void wireDetectionControls();   // sensitivity and Auto Detect
void wireSliceListControls();   // the slice list
void wireKeyboardControls();    // computer keys and the MIDI mode buttons
void wireSequencerControls();   // tempo, swing, steps, transport, scenes, export
void wireMultiTempoControls();  // multi-tempo transport and recorder
void wireRecordingControls();   // REC and the microphone selector
void wireEffectsRack();         // pedal lamps, reverb mode, bypass

void initMIDI();          // asks for MIDI access; the answer only updates the status
void loadScene(int index);
void initSceneButtons();
void populateMicList();   // fills the microphone selector in the background
void initKnobs();         // the rotary knobs of the effects rack

void saveProject();  // "Save Project"
void loadProject();  // "Load Project"

}  // namespace norv
