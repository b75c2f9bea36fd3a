#pragma once
// The glow around the button of the queued scene. Its row has no room for a
// glow that wide, so it is drawn over the window around the button, over the
// neighbouring buttons' edges, and lets every click through.
class QWidget;

namespace norv {

// Puts the glow around `button`, or takes it away; the glow follows the
// button as it moves, shows and hides, and takes the theme's brand colour.
void showQueuedGlow(QWidget* button, bool shown);

}  // namespace norv
