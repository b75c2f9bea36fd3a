#pragma once
// Shows the MIDI status on the dot, the status text and the device line it is
// given (the panel's `midiStatusDot`, `midiStatusText` and `midiDeviceInfo`).
// Widgets that do not exist (any more) are skipped. User-interface thread only.
#include "input/midi/midi_status.h"

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace norv {

// The widgets the status is shown on from now on, in place of earlier ones.
void showMidiStatusOn(QWidget* dot, QLabel* text, QLabel* deviceInfo);

// Resolves a theme token ("--f-warning") to a colour of the current theme.
using ThemeColorLookup = std::function<QString(const QString& token)>;
// Replaces the lookup in the application's current theme (the default).
void setMidiThemeColorLookup(ThemeColorLookup lookup);

// Applies the view and remembers it.
void showMidiStatus(const MidiStatusView& view);
// Applies the last view again, as after a theme change.
void refreshMidiStatus();

// The dot takes the brand colour with an 8-pixel glow of it, and 100 ms after
// the last flash returns to #22c55e without glow.
void flashMidiDot();

}  // namespace norv
