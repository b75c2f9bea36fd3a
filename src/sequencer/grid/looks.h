#pragma once
// The looks of the sequencer's buttons that follow its state, as style sheets
// of the button itself in the colours of the current theme.
#include <QString>

#include "sequencer/scenes/scenes.h"

namespace norv {

// Play while the sequencer runs: a green gradient, white symbol.
QString runningPlayLook();
// The scene-chain button, running (brand) or idle.
QString sceneChainLook(bool running);
// A scene button: current, queued, filled or empty.
QString sceneButtonLook(SceneLook look);

}  // namespace norv
