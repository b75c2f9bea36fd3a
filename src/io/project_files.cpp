#include "io/project_files.h"

#include <QApplication>
#include <QDateTime>
#include <QThread>
#include <QWidget>

#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/project_adoption.h"
#include "io/project_archive_format.h"
#include "model/changes.h"
#include "model/state.h"

namespace norv {
namespace {

// The window width a new peak cache is built for when none is known.
constexpr double kFallbackWindowWidth = 1280;

// Runs `work` on a thread of its own, then `done` on the user-interface thread.
template <typename Work, typename Done>
void runOffUiThread(Work work, Done done) {
    QThread* worker = QThread::create(std::move(work));
    QObject::connect(worker, &QThread::finished, qApp, [worker, done = std::move(done)]() mutable {
        worker->deleteLater();
        done();
    });
    worker->start();
}

double mainWindowWidth() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "main") return window->width();
    return kFallbackWindowWidth;
}

QString projectFileName() {
    return "slicer_project_" + QString::number(QDateTime::currentMSecsSinceEpoch()) + ".zip";
}

struct SaveOutcome {
    ByteBuffer archive;
    std::optional<std::string> error;
};

struct LoadOutcome {
    std::optional<LoadedProject> project;
    bool noAudio = false;
    std::string error;
};

// Only the newest load request may change the record.
int latestLoadRequest = 0;

void reportLoadFailure(const LoadOutcome& outcome) {
    logError("Load error:", outcome.error);
    alert(outcome.noAudio ? QString("No audio file found in project")
                          : "Error loading project: " + QString::fromStdString(outcome.error));
}

void finishLoad(LoadOutcome outcome) {
    if (!outcome.project) return reportLoadFailure(outcome);
    try {
        adoptLoadedProject(state, std::move(*outcome.project));
    } catch (const std::exception& e) {  // nothing was replaced
        outcome.error = e.what();
        return reportLoadFailure(outcome);
    }
    announce(Change::Effects);
    updateReverbMix();
    announce(Change::SampleReplaced);
    announce(Change::Pattern);
    announce(Change::Scene);
    alert("Project loaded successfully!");
}

}  // namespace

void saveProject() {
    if (!state.audioBuffer) return alert("Load an audio file first");
    auto outcome = std::make_shared<SaveOutcome>();
    runOffUiThread(
        [outcome, document = projectDocumentOf(state), sample = state.audioBuffer] {
            try {
                outcome->archive = buildProjectArchive(document, *sample, std::time(nullptr));
            } catch (const std::exception& e) {
                outcome->error = e.what();
            }
        },
        [outcome] {
            if (outcome->error) {
                logError("Save error:", *outcome->error);
                return alert("Erro ao guardar o ficheiro: " + QString::fromStdString(*outcome->error));
            }
            saveBlobToFile(std::move(outcome->archive), projectFileName(), {projectFilter});
        });
}

void loadProject() {
    openFileViaDialog({projectFilter}, [](std::optional<OpenedFile> file) {
        if (file) loadProjectFromBlob(std::move(file->arrayBuffer));
    });
}

void loadProjectFromBlob(ByteBuffer file) {
    const double rate = initAudioContext().sampleRate();
    const double width = mainWindowWidth();
    const int request = ++latestLoadRequest;
    auto outcome = std::make_shared<LoadOutcome>();
    runOffUiThread(
        [outcome, rate, width, bytes = std::move(file)] {
            try {
                outcome->project = readProjectArchive(bytes, rate, width);
            } catch (const ProjectLoadError& e) {
                outcome->noAudio = e.kind() == ProjectLoadError::Kind::NoAudio;
                outcome->error = e.what();
            } catch (const std::exception& e) {  // out of memory, for one
                outcome->error = e.what();
            }
        },
        [outcome, request] {
            if (request == latestLoadRequest) finishLoad(std::move(*outcome));
        });
}

}  // namespace norv
