/*
 * Builds a song from the record, either the current pattern or the chain of scenes, and offers it
 * as a MIDI file. Both exports go through one save step, which shows the given notice instead when
 * the song holds no notes.
 */
#include "sequencer/export/midi_export.h"

#include "io/export_name.h"
#include "io/file_service.h"
#include "model/state.h"
#include "sequencer/export/pattern_midi.h"

namespace norv {
namespace {

QString shownSampleName() { return QString::fromStdString(state.sampleName); }

void saveMidi(MidiSong song, const QString& fileName, const QString& nothingText) {
    if (song.notes.empty()) {
        alert(nothingText);
        return;
    }
    // Cut from the same shown name as the file name, so the two agree: "break.wav" gives the song
    // "break" and the file "break_pattern.mid" or "break_song.mid".
    song.name = exportBaseName(shownSampleName()).toStdString();
    saveBlobToFile(encodeMidiFile(song), fileName, {midiFileFilter});
}

}  // namespace

QString patternMidiName(const QString& shownName) { return exportBaseName(shownName) + "_pattern.mid"; }
QString songMidiName(const QString& shownName) { return exportBaseName(shownName) + "_song.mid"; }

void exportPatternMidi() { saveMidi(patternMidi(state), patternMidiName(shownSampleName()), kNoPatternToExport); }
void exportSongMidi() { saveMidi(songMidi(state), songMidiName(shownSampleName()), kNoSongToExport); }

}  // namespace norv
