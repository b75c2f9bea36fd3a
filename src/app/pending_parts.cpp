// Definitions for the subsystems that are not built yet. Each does nothing;
// a subsystem that lands defines its operation in its own file and removes
// the entry here.
#include "app/startup_hooks.h"
#include "model/state.h"
#include "app/views.h"
#include "sequencer/sequencer_hooks.h"

namespace norv {

void initSequencerGrid() {}
void updateSceneButtons() {}
void updateMultiTempoGrid() {}

void wireSequencerControls() {}
void wireMultiTempoControls() {}
void wireRecordingControls() {}

void loadScene(int index) { aliasScene(state, index); }
void initSceneButtons() {}
void populateMicList() {}

void stopSequencer() {}
void queueScene(int) {}

}  // namespace norv
