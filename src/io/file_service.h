#pragma once
// Saving and opening whole files through the host's dialogs, and the two
// message boxes through which the program speaks to the user. A cancelled
// dialog shows nothing; a failure is logged and shown as a notice, and the
// caller carries on as if the user had cancelled.
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "io/byte_buffer.h"
#include "io/file_filters.h"

namespace norv {

struct OpenedFile {
    QString name;             // last component of the chosen path
    ByteBuffer arrayBuffer;   // the file's bytes exactly as stored
};

// Asks for a destination and writes `blob` as the whole file there; a name
// chosen without an extension gets the first filter's. `done` receives true
// when the file was written, false on cancel or failure.
void saveBlobToFile(ByteBuffer blob, const QString& suggestedName, const std::vector<FileFilter>& filters,
                    std::function<void(bool written)> done = {});

// Asks for a destination as saveBlobToFile does and hands over the chosen
// path (with the first filter's extension when it names none), or none on
// cancel; for a file the caller writes itself.
void chooseSaveDestination(const QString& suggestedName, const std::vector<FileFilter>& filters,
                           std::function<void(std::optional<QString> path)> chosen);

// Logs and shows a failure to write the file at `path`.
void reportSaveFailure(const QString& path, const QString& error);

// One file of several saved into one folder: its name there and its bytes.
struct FolderFile {
    QString name;
    ByteBuffer bytes;
};

// Asks once for a folder (the dialog titled `title`), then writes `count`
// files there whole, each made by `fileAt(i)` only when its turn comes (none:
// skipped). A failure is logged and shown, and stops the rest. `done`
// receives how many files were written.
void saveFilesToFolder(const QString& title, int count, std::function<std::optional<FolderFile>(int i)> fileAt,
                       std::function<void(int written)> done = {});

// Asks for one existing file and reads it whole. `done` receives the file, or
// none on cancel or failure.
void openFileViaDialog(const std::vector<FileFilter>& filters,
                       std::function<void(std::optional<OpenedFile>)> done);

// Saves a finished WAV file under the suggested name; `done` runs once the
// save has finished, whatever its outcome.
void downloadWAV(ByteBuffer arraybuffer, const QString& filename, std::function<void()> done = {});

// "norv_multitempo_YYYYMMDD_HHMMSS.wav" for the given local time.
QString multiTempoRecordingName(const QDateTime& localTime);

// Shows a notice; returns at once.
void alert(const QString& text);

// Asks a question and waits; true only on a positive answer.
bool confirm(const QString& text);

// The text after the last "/" or "\" of a path.
QString fileNameFromPath(const QString& path);

// Replaces the whole file at `path` with `bytes`: the content goes to a
// temporary file in the same folder that is renamed into place, so a failed
// write leaves any previous file untouched. On failure `error` receives the
// description.
bool writeWholeFile(const QString& path, const ByteBuffer& bytes, QString& error);

// Reads all bytes of the file at `path`; none on failure, with `error` set.
std::optional<ByteBuffer> readWholeFile(const QString& path, QString& error);

}  // namespace norv
