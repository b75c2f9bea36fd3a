#include "app/file_opening.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>

#include "editor/sample_import.h"
#include "io/file_service.h"
#include "io/project_archive_format.h"
#include "io/project_files.h"

namespace norv {
namespace {

struct ReadFile {
    std::optional<ByteBuffer> bytes;
    QString error;
    bool project = false;
};

}  // namespace

QString notOpenedNotice(const QStringList& paths) {
    QStringList names;
    for (qsizetype i = 1; i < paths.size(); ++i) names << fileNameFromPath(paths[i]);
    return "Only one file is opened at a time. Not opened: " + names.join(", ");
}

void openFiles(const QStringList& paths, double windowWidth) {
    if (paths.isEmpty() || !mayDiscardUnsavedChanges()) return;
    if (paths.size() > 1) alert(notOpenedNotice(paths));
    const QString path = paths.front();
    auto read = std::make_shared<ReadFile>();
    QThread* worker = QThread::create([read, path] {
        try {
            read->bytes = readWholeFile(path, read->error);
            read->project = read->bytes && isProjectArchive(*read->bytes);
        } catch (const std::exception& e) {  // out of memory, for one
            read->bytes.reset();
            read->error = QString::fromUtf8(e.what());
        }
    });
    QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), [worker, read, path, windowWidth] {
        worker->deleteLater();
        if (!read->bytes) return reportOpenFailure(path, read->error);
        if (!read->project) return loadAudioFromArrayBuffer(std::move(*read->bytes), fileNameFromPath(path), windowWidth);
        loadProjectFromBlob(std::move(*read->bytes), fileNameFromPath(path));
    });
    worker->start();
}

}  // namespace norv
