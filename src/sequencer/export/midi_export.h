#pragma once
// The sequencer's MIDI exports: the current pattern, or the scene chain, as a
// Standard MIDI File offered in a save dialog, for a DAW to play the slices
// exported as WAV files.
#include <QString>

namespace norv {

inline const QString kNoPatternToExport = QStringLiteral("No slices or sequencer steps to export");
inline const QString kNoSongToExport = QStringLiteral("No slices or filled scenes to export");

// "Export MIDI": one cycle of the current scene, saved as "<base>_pattern.mid".
// When it would hold no note (no slices, or no step that sounds) it only shows
// kNoPatternToExport.
void exportPatternMidi();

// "Export Song": every filled scene in order, saved as "<base>_song.mid".
// When it would hold no note it only shows kNoSongToExport.
void exportSongMidi();

// "<base>_pattern.mid" and "<base>_song.mid", the base cut from the shown
// sample name as the loop export cuts it.
QString patternMidiName(const QString& shownName);
QString songMidiName(const QString& shownName);

}  // namespace norv
