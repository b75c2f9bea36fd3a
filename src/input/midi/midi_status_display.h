#pragma once
// Shows the MIDI status on the widgets `midiStatusDot`, `midiStatusText` and
// `midiDeviceInfo`, found by object name among the application's windows.
// Widgets that do not exist are skipped. User-interface thread only.
#include "input/midi/midi_status.h"

#include <QString>

#include <functional>

namespace norv {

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
