// Definitions for the subsystems that are not built yet. Each does nothing;
// a subsystem that lands defines its operation in its own file and removes
// the entry here.
#include "app/startup_hooks.h"
#include "model/state.h"
#include "app/views.h"

namespace norv {

void updateMultiTempoGrid() {}

void wireMultiTempoControls() {}
void wireRecordingControls() {}

void populateMicList() {}

void saveProject() {}
void loadProject() {}

}  // namespace norv
