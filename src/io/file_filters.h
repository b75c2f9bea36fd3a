#pragma once
// File filters offered by the save and open dialogs: a label and the
// extensions it stands for (without the leading dot).
#include <QString>
#include <QStringList>

namespace norv {

struct FileFilter {
    QString name;
    QStringList extensions;

    bool operator==(const FileFilter&) const = default;
};

inline const FileFilter wavAudioFilter{"WAV Audio", {"wav"}};
inline const FileFilter projectFilter{"Norv Project", {"zip"}};
inline const FileFilter midiFileFilter{"MIDI File", {"mid"}};
// Every kind of file the decoder reads.
inline const FileFilter audioFilter{"Audio", {"wav", "mp3", "ogg", "oga", "opus", "flac", "m4a", "aac", "webm"}};
// Any file at all; the decoder tells by content.
inline const FileFilter allFilesFilter{"All files", {}};

// The filter as Qt's dialogs take it: "Audio (*.wav *.mp3 ...)", "All files (*)".
QString nameFilterText(const FileFilter& filter);

}  // namespace norv
