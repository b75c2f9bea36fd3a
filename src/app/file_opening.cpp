/*
 * Reads one file in the background, then hands its bytes to the project loader or the audio
 * importer according to their content. The two steps given to runStep share one ReadFile: the
 * first fills it, the second checks that the request still counts and then moves the bytes out.
 */
#include "app/file_opening.h"

#include <exception>
#include <memory>
#include <optional>

#include "editor/sample_import.h"
#include "io/file_service.h"
#include "io/project_archive_format.h"
#include "io/project_files.h"
#include "io/sample_requests.h"
#include "widgets/background_work.h"

namespace norv {
namespace {

// Held by a shared_ptr that both steps capture, so it outlives openFiles. Empty `bytes` means the
// read failed, with the reason in `error`.
struct ReadFile {
    std::optional<ByteBuffer> bytes;
    QString error;
    bool project = false;
};

const WorkDescription kOpenWork{WorkKind::Import, "Opening file", true};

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
    // A request for the sample from now on: one made while the file is read is newer.
    auto work = startBusyWork(kOpenWork);
    claimSampleRequest(work);
    runStep(
        work,
        [read, path](WorkProgress& progress) {
            try {
                read->bytes = readWholeFile(path, read->error, &progress);
                read->project = read->bytes && isProjectArchive(*read->bytes);
            } catch (const std::exception& e) {  // out of memory, for one
                // Bytes may already be here when the recognition throws; they are dropped because
                // the next step takes empty `bytes` as the sign of failure.
                read->bytes.reset();
                read->error = QString::fromUtf8(e.what());
            }
        },
        [read, path, windowWidth, work] {
            // Tested before the error, so a read that was cancelled or overtaken ends without a
            // failure notice.
            if (!isLatestSampleRequest(*work) || work->cancelled()) return;
            if (!read->bytes) return reportOpenFailure(path, read->error);
            if (!read->project)
                return loadAudioFromArrayBuffer(std::move(*read->bytes), fileNameFromPath(path), windowWidth, {}, work);
            // Still the newest request: the load's own work takes it over.
            loadProjectFromBlob(std::move(*read->bytes), nullptr, fileNameFromPath(path));
        });
}

}  // namespace norv
