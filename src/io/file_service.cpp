/*
 * Takes files between disk and memory for the rest of the program, with dialogs and notices around
 * the work. Each service asks for a path first, then hands the slow part to runStep as two
 * functions: one does the file work, the other reports the result and calls the caller's handler.
 * The two share their results through shared pointers. Exceptions in the file work are caught
 * there and become error texts, and a cancelled dialog still calls the handler, with a negative or
 * empty result.
 */
#include "io/file_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <exception>

#include "io/dialog_provider.h"
#include "io/log.h"
#include "model/history.h"

namespace norv {
namespace {

// Files are read and written in pieces of this size, so a cancel is heard
// and the progress moves.
constexpr qint64 kFileChunk = qint64{4} << 20;

const WorkDescription kFileSaveWork{WorkKind::FileSave, "Saving file", true};

}  // namespace

QString fileNameFromPath(const QString& path) {
    // Both separators count, so Windows paths work everywhere. With neither present both searches
    // give -1, and mid(0) returns the whole text.
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

// Writes through a QSaveFile, so an earlier file at `path` stays intact until commit() succeeds.
// `progress` may be null, in which case the write cannot be cancelled. Empty input skips the loop
// and commits an empty file.
WriteOutcome writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, WorkProgress* progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return WriteOutcome::failure(file.errorString());
    const auto size = static_cast<qint64>(bytes.size());
    for (qint64 at = 0; at < size; at += kFileChunk) {
        if (progress && progress->cancelRequested()) {
            file.cancelWriting();
            return WriteOutcome::cancelled();
        }
        const qint64 piece = std::min(kFileChunk, size - at);
        if (file.write(reinterpret_cast<const char*>(bytes.data() + at), piece) != piece) {
            // Taken before cancelWriting(), which replaces the error text with its own.
            const QString why = file.errorString();
            file.cancelWriting();
            return WriteOutcome::failure(why);
        }
        // A file of 10 MiB is written as 4, 4 and 2 MiB and reports 0.4, 0.8 and 1.
        if (progress) progress->setFraction(static_cast<double>(at + piece) / static_cast<double>(size));
    }
    if (!file.commit()) return WriteOutcome::failure(file.errorString());
    return WriteOutcome::success();
}

std::optional<ByteBuffer> readWholeFile(const QString& path, QString& error, WorkProgress* progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    // The size serves only for the reservation and the progress. The loop runs until a read
    // returns nothing, so a file whose size is reported as 0 or changes meanwhile is still read to
    // its end.
    const qint64 size = file.size();
    ByteBuffer bytes;
    bytes.reserve(static_cast<std::size_t>(std::max<qint64>(size, 0)));
    std::vector<char> chunk(static_cast<std::size_t>(kFileChunk));
    while (true) {
        // A cancel returns none and leaves `error` as it was; openFileViaDialog() shows no notice
        // while that text is empty.
        if (progress && progress->cancelRequested()) return std::nullopt;
        const qint64 got = file.read(chunk.data(), kFileChunk);
        if (got < 0) {
            error = file.errorString();
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        if (progress && size > 0)
            progress->setFraction(static_cast<double>(bytes.size()) / static_cast<double>(size));
    }
    return bytes;
}

namespace {

// The path as chosen, or with the first filter's extension when it names a
// file without one.
QString withDefaultExtension(const QString& path, const std::vector<FileFilter>& filters) {
    const QFileInfo chosen(path);
    // With the WAV filter first, "beat" becomes "beat.wav" while "beat.mp3" stays. Anything after
    // a last dot counts as an extension, so "take.1" stays too.
    if (filters.empty() || filters.front().extensions.isEmpty() || !chosen.suffix().isEmpty() || chosen.isDir())
        return path;
    return path + "." + filters.front().extensions.front();
}

// Runs the writer, turning anything it throws into a failure.
WriteOutcome writeGuarded(const FileWriter& write, const QString& path, WorkProgress& progress) {
    try {
        return write(path, progress);
    } catch (const std::exception& e) {
        return WriteOutcome::failure(QString::fromUtf8(e.what()));
    }
}

// One folder export under way: the files still to write and what was written.
struct FolderExport {
    // The job is shared by the steps of one export, which run one after another, so `next` and
    // `written` need no lock: they change only between the file steps.
    QDir folder;
    QStringList names;
    FolderFileMaker fileAt;
    std::function<void(int)> done;
    std::shared_ptr<BusyWork> work;
    int next = 0;
    int written = 0;
};

void finishFolderExport(const std::shared_ptr<FolderExport>& job) {
    // The job lets go of its busy work before the handler runs, so the handler does not find this
    // export still holding it.
    job->work.reset();
    if (job->done) job->done(job->written);
}

// Writes the next file off the window's thread, then comes back for the one after.
void writeNextFolderFile(const std::shared_ptr<FolderExport>& job) {
    // A cancel is noticed here, between files. Files already written stay, and the handler still
    // learns how many there are.
    if (job->next >= job->names.size() || job->work->cancelled()) return finishFolderExport(job);
    const int i = job->next++;
    // Stays empty when fileAt() has no file for this index. Such an index is passed over without a
    // notice and is not counted as written.
    auto outcome = std::make_shared<std::optional<WriteOutcome>>();
    auto path = std::make_shared<QString>();
    const auto count = static_cast<double>(job->names.size());
    runStep(
        job->work,
        [job, i, outcome, path, count](WorkProgress& progress) {
            try {
                std::optional<FolderFile> file = job->fileAt(i);
                // The file is made here, inside the step, so that only one file's bytes are held
                // at a time. The write gets no progress object: a file once begun is finished, and
                // the bar moves per file.
                if (file) {
                    *path = job->folder.filePath(file->name);
                    *outcome = writeWholeFile(*path, file->bytes);
                }
            } catch (const std::exception& e) {
                *outcome = WriteOutcome::failure(QString::fromUtf8(e.what()));
            }
            // Counted by index, skipped files included: after the third of eight names this is
            // 0.375.
            progress.setFraction((i + 1) / count);
        },
        [job, outcome, path] {
            // The first failure ends the export with one notice, rather than one for every
            // remaining file.
            if (*outcome && !(*outcome)->error.isEmpty()) {
                reportSaveFailure(*path, (*outcome)->error);
                return finishFolderExport(job);
            }
            if (*outcome && (*outcome)->written) ++job->written;
            // The next step is started only from here, once the previous one has reported, which
            // keeps the files in order.
            writeNextFolderFile(job);
        });
}

}  // namespace

void reportSaveFailure(const QString& path, const QString& error) {
    // The path goes only to the log; the notice shows just the reason.
    logError("saveBlobToFile error:", (path + ": " + error).toStdString());
    alert("Erro ao guardar o ficheiro: " + error);
}

void chooseSaveDestination(const QString& suggestedName, const std::vector<FileFilter>& filters,
                           std::function<void(std::optional<QString> path)> chosen) {
    // The filters are captured by value because the dialog answers later, when the caller's list
    // may be gone. A cancelled dialog passes none through unchanged.
    dialogProvider().chooseSavePath(suggestedName, filters,
                                    [filters, chosen = std::move(chosen)](std::optional<QString> path) {
                                        if (path) path = withDefaultExtension(*path, filters);
                                        chosen(std::move(path));
                                    });
}

void saveFileWith(const QString& suggestedName, const std::vector<FileFilter>& filters,
                  const WorkDescription& work, FileWriter write, std::function<void(bool written)> done) {
    chooseSaveDestination(
        suggestedName, filters, [work, write = std::move(write), done = std::move(done)](std::optional<QString> path) {
            if (!path) {
                if (done) done(false);
                return;
            }
            // Filled by the first function and read by the second, so it has to outlive both this
            // handler and the first function.
            auto outcome = std::make_shared<WriteOutcome>();
            runStep(
                startBusyWork(work),
                [write, path = *path, outcome](WorkProgress& progress) { *outcome = writeGuarded(write, path, progress); },
                [path = *path, outcome, done] {
                    // Only an outcome with an error text raises a notice. The handler runs in
                    // either case and learns from the flag whether the file was written.
                    if (!outcome->error.isEmpty()) reportSaveFailure(path, outcome->error);
                    if (done) done(outcome->written);
                });
        });
}

void saveBlobToFile(ByteBuffer blob, const QString& suggestedName, const std::vector<FileFilter>& filters,
                    std::function<void(bool written)> done) {
    // The writer is stored in a std::function, which may be copied; sharing the bytes makes such a
    // copy cheap and keeps them alive until the write is over.
    auto bytes = std::make_shared<const ByteBuffer>(std::move(blob));
    saveFileWith(
        suggestedName, filters, kFileSaveWork,
        [bytes](const QString& path, WorkProgress& progress) { return writeWholeFile(path, *bytes, &progress); },
        std::move(done));
}

QString replaceFilesQuestion(int existing) {
    return "Replace " + QString::number(existing) + " existing files?";
}

void saveFilesToFolder(const QString& title, const QStringList& names, FolderFileMaker fileAt,
                       const WorkDescription& work, std::function<void(int written)> done) {
    dialogProvider().chooseFolder(title, [names, fileAt = std::move(fileAt), work,
                                          done = std::move(done)](std::optional<QString> folder) {
        const QDir dir(folder.value_or(QString()));
        // Counted only when a folder was chosen, since an empty QDir stands for the current
        // directory.
        const auto existing = folder ? std::count_if(names.begin(), names.end(),
                                                     [&](const QString& name) { return dir.exists(name); })
                                     : 0;
        // One question covers all the files: with 3 of 16 names present it asks about 3, and a No
        // writes none of the 16, not even the new ones.
        if (!folder || (existing > 0 && !askYesNo(replaceFilesQuestion(static_cast<int>(existing))))) {
            if (done) done(0);
            return;
        }
        writeNextFolderFile(std::make_shared<FolderExport>(
            FolderExport{dir, names, fileAt, done, startBusyWork(work)}));
    });
}

void openFileViaDialog(const std::vector<FileFilter>& filters, const WorkDescription& work,
                       OpenedFileHandler done, OpenStartedHandler started) {
    dialogProvider().chooseOpenPath(filters, [work, done = std::move(done),
                                              started = std::move(started)](std::optional<QString> path) {
        // A null work tells the handler that no file was chosen; after a choice it gets the
        // running work, even when the reading fails.
        if (!path) return done(std::nullopt, nullptr);
        auto busy = startBusyWork(work);
        // Called before the reading step is started, so the caller can hold the work from the
        // beginning.
        if (started) started(busy);
        auto bytes = std::make_shared<std::optional<ByteBuffer>>();
        auto error = std::make_shared<QString>();
        runStep(
            busy,
            [path = *path, bytes, error](WorkProgress& progress) {
                // Memory for a very large file may run out, and that too becomes an error text.
                try {
                    *bytes = readWholeFile(path, *error, &progress);
                } catch (const std::exception& e) {
                    *error = QString::fromUtf8(e.what());
                }
            },
            [path = *path, bytes, error, busy, done] {
                if (!*bytes) {
                    // An empty text means the reading was cancelled, which needs no notice.
                    if (!error->isEmpty()) reportOpenFailure(path, *error);
                    return done(std::nullopt, busy);
                }
                // The bytes are moved out of the shared holder, so a large file is not copied.
                // Passing `busy` along lets the handler carry on under the same work.
                done(OpenedFile{fileNameFromPath(path), std::move(**bytes)}, busy);
            });
    });
}

void reportOpenFailure(const QString& path, const QString& error) {
    logError("openFileViaDialog error:", (path + ": " + error).toStdString());
    alert("Erro ao abrir o ficheiro: " + error);
}

void downloadWAV(ByteBuffer arraybuffer, const QString& filename, std::function<void()> done) {
    // The written flag is dropped: `done` runs after a cancel or a failure as well.
    saveBlobToFile(std::move(arraybuffer), filename, {wavAudioFilter}, [done = std::move(done)](bool) {
        if (done) done();
    });
}

QString multiTempoRecordingName(const QDateTime& localTime) {
    // Fixed-width fields from the year down to the second make the names sort by time; two
    // recordings named within the same second get the same suggestion.
    return "norv_multitempo_" + localTime.toString(QStringLiteral("yyyyMMdd_HHmmss")) + ".wav";
}

void alert(const QString& text) { dialogProvider().showNotice(text); }

bool confirm(const QString& text) { return dialogProvider().askQuestion(text); }

bool askYesNo(const QString& text) { return dialogProvider().askYesNo(text); }

// The question appears only when something is unsaved; otherwise the answer is yes at once.
bool mayDiscardUnsavedChanges() { return !hasUnsavedChanges() || askYesNo("Discard unsaved changes?"); }

}  // namespace norv
