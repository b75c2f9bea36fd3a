#include "io/project_files.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/project_adoption.h"
#include "io/project_archive_file.h"
#include "io/project_archive_format.h"
#include "io/sample_requests.h"
#include "model/changes.h"
#include "model/history.h"
#include "model/state.h"

namespace norv {
namespace {

// The window width a new peak cache is built for when none is known.
constexpr double kFallbackWindowWidth = 1280;

double mainWindowWidth() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "main") return window->width();
    return kFallbackWindowWidth;
}

QString projectFileName() {
    return "slicer_project_" + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".zip";
}

struct LoadOutcome {
    std::optional<LoadedProject> project;
    bool noAudio = false;
    std::string error;
};

const WorkDescription kSaveWork{WorkKind::ProjectSave, "Saving project", true};
const WorkDescription kLoadWork{WorkKind::ProjectLoad, "Loading project", true};

void reportLoadFailure(const LoadOutcome& outcome) {
    logError("Load error:", outcome.error);
    alert(outcome.noAudio ? QString("No audio file found in project")
                          : "Error loading project: " + QString::fromStdString(outcome.error));
}

void finishLoad(LoadOutcome outcome) {
    if (!outcome.project) return reportLoadFailure(outcome);
    const std::vector<std::string> leftOut = std::move(outcome.project->leftOut);
    try {
        edit("Load project", [&] {
            adoptLoadedProject(state, std::move(*outcome.project));
            announce(Change::Effects);
            updateReverbMix(state.effects);
            announce(Change::SampleReplaced);
            announce(Change::Pattern);
            announce(Change::Scene);
            announce(Change::MasterVolume);
        });
    } catch (const std::exception& e) {  // nothing was replaced
        outcome.error = e.what();
        return reportLoadFailure(outcome);
    }
    for (const std::string& why : leftOut) logError("Load warning:", why);
    markProjectSaved();
    alert("Project loaded successfully!");
}

}  // namespace

void saveProject() {
    if (!state.audioBuffer) return alert("Load an audio file first");
    // The project as it stands at the click; edits made meanwhile do not enter the file.
    saveFileWith(
        projectFileName(), {projectFilter}, kSaveWork,
        [document = projectDocumentOf(state), sample = state.audioBuffer](const QString& path, WorkProgress& progress) {
            return writeProjectArchiveFile(path, document, *sample, std::time(nullptr), progress);
        },
        [mark = projectMark()](bool written) {
            if (written) markProjectSaved(mark);
        });
}

void loadProject() {
    if (!mayDiscardUnsavedChanges()) return;
    // The load is a request for the sample from the moment its file is read.
    openFileViaDialog(
        {projectFilter}, kLoadWork,
        [](std::optional<OpenedFile> file, std::shared_ptr<BusyWork> work) {
            if (file) loadProjectFromBlob(std::move(file->arrayBuffer), std::move(work));
        },
        claimSampleRequest);
}

void loadProjectFromBlob(ByteBuffer file, std::shared_ptr<BusyWork> work) {
    const double rate = initAudioContext().sampleRate();
    const double width = mainWindowWidth();
    if (!work) {
        work = startBusyWork(kLoadWork);
        claimSampleRequest(work);
    }
    work->progress().setFraction(std::nullopt);
    auto outcome = std::make_shared<LoadOutcome>();
    runStep(
        work,
        [outcome, rate, width, bytes = std::move(file)](WorkProgress& progress) mutable {
            // Freed here, on the worker, when the step ends.
            const ByteBuffer archive = std::exchange(bytes, {});
            if (progress.cancelRequested()) return;
            try {
                const ReadingControl control{[&progress] { return progress.cancelRequested(); },
                                             [&progress](double done) { progress.setFraction(done); }};
                outcome->project = readProjectArchive(archive, rate, width, control);
            } catch (const ProjectLoadError& e) {
                outcome->noAudio = e.kind() == ProjectLoadError::Kind::NoAudio;
                outcome->error = e.what();
            } catch (const std::exception& e) {  // out of memory, for one
                outcome->error = e.what();
            }
        },
        [outcome, work] {
            // A cancelled load, or one superseded, changes nothing and says nothing.
            if (isLatestSampleRequest(*work) && !work->cancelled()) finishLoad(std::move(*outcome));
        });
}

}  // namespace norv
