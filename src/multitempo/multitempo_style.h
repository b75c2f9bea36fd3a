#pragma once
// The Multi-Tempo view's own style rules, in the current theme's colours:
// the running look of the Play button (a green gradient from "#16d99b" to
// the success colour, white symbol, as the sequencer's), the recording look
// of REC (a gradient from "#ff5d5d" to the danger colour, white label) with
// room for its dot, and the large note names of the cards.
#include <QString>

class QWidget;

namespace norv {

QString multiTempoStyleSheet();

// Sets or clears a look ("running", "recording") and restyles the widget.
void setLook(QWidget* widget, const char* look);

}  // namespace norv
