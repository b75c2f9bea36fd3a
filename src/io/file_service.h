#pragma once
// Saving and opening whole files through the host's dialogs, and the two
// message boxes through which the program speaks to the user. A cancelled
// dialog shows nothing; a failure is logged and shown as a notice, and the
// caller carries on as if the user had cancelled. Files are read and written
// off the window's thread, with the busy look and progress of BusyWork; what
// the user cancels there is not written at all.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "io/byte_buffer.h"
#include "io/file_filters.h"
#include "widgets/background_work.h"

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

// How writing a file ended: written, cancelled by the user (nothing written),
// or failed with a description.
struct WriteOutcome {
    bool written = false;
    QString error;  // empty unless the write failed
    static WriteOutcome success() { return {true, {}}; }
    static WriteOutcome cancelled() { return {}; }
    static WriteOutcome failure(QString why) { return {false, std::move(why)}; }
};

// Writes the whole file at `path`, off the window's thread, reporting to
// `progress` and stopping, with nothing written, when it asks to cancel.
using FileWriter = std::function<WriteOutcome(const QString& path, WorkProgress& progress)>;

// As saveBlobToFile, with the content made by `write` once the destination is
// chosen, as work of the given description.
void saveFileWith(const QString& suggestedName, const std::vector<FileFilter>& filters,
                  const WorkDescription& work, FileWriter write, std::function<void(bool written)> done = {});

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

// Makes one file of a folder export, off the window's thread; none: skipped.
using FolderFileMaker = std::function<std::optional<FolderFile>(int i)>;

// Asks once for a folder (the dialog titled `title`); when files of the
// given names exist there already, asks once "Replace N existing files?"
// (Yes/No; No: nothing is written). Then writes the files one per step off the
// window's thread, letting the window run between steps, each made by
// `fileAt(i)` only when its turn comes, with a progress bar and Cancel
// (which stops before the next file). A failure is logged and shown, and
// stops the rest. `done` receives how many files were written.
void saveFilesToFolder(const QString& title, const QStringList& names, FolderFileMaker fileAt,
                       const WorkDescription& work, std::function<void(int written)> done = {});

// "Replace N existing files?"
QString replaceFilesQuestion(int existing);

// Asks for one existing file and reads it whole off the window's thread, as
// work of the given description. `started`, when given, receives the work as
// the read begins; `done` receives the file, or none on cancel or failure,
// and the work, for what follows the read to go on under it.
using OpenedFileHandler = std::function<void(std::optional<OpenedFile>, std::shared_ptr<BusyWork>)>;
using OpenStartedHandler = std::function<void(const std::shared_ptr<BusyWork>&)>;
void openFileViaDialog(const std::vector<FileFilter>& filters, const WorkDescription& work,
                       OpenedFileHandler done, OpenStartedHandler started = {});

// Logs and shows a failure to read a file the user chose, as "Erro ao abrir o
// ficheiro: " with the description.
void reportOpenFailure(const QString& path, const QString& error);

// Saves a finished WAV file under the suggested name; `done` runs once the
// save has finished, whatever its outcome.
void downloadWAV(ByteBuffer arraybuffer, const QString& filename, std::function<void()> done = {});

// "norv_multitempo_YYYYMMDD_HHMMSS.wav" for the given local time.
QString multiTempoRecordingName(const QDateTime& localTime);

// Shows a notice; returns at once.
void alert(const QString& text);

// Asks a question and waits; true only on a positive answer.
bool confirm(const QString& text);

// Asks a question answered "Yes" or "No" and waits; true only on Yes.
bool askYesNo(const QString& text);

// Whether the project in hand may give way to another: yes when nothing
// changed since it was last saved or loaded, otherwise the answer to
// "Discard unsaved changes?".
bool mayDiscardUnsavedChanges();

// The text after the last "/" or "\" of a path.
QString fileNameFromPath(const QString& path);

// Replaces the whole file at `path` with `bytes`: the content goes to a
// temporary file in the same folder that is renamed into place, so a failed
// or cancelled write leaves any previous file untouched. Reports to
// `progress` when given, and stops when it asks to cancel.
WriteOutcome writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes,
                            WorkProgress* progress = nullptr);

// Reads all bytes of the file at `path`; none on failure, with `error` set,
// or when `progress` asks to cancel, with `error` empty.
std::optional<ByteBuffer> readWholeFile(const QString& path, QString& error, WorkProgress* progress = nullptr);

}  // namespace norv
