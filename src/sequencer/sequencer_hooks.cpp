// The sequencer until its scheduler lands: scenes load at once, nothing plays.
#include "sequencer/sequencer_hooks.h"

#include "model/state.h"

namespace norv {

void loadScene(int index) { aliasScene(state, index); }
void stopSequencer() {}
void queueScene(int) {}

}  // namespace norv
