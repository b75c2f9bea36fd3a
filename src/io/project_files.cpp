#include "io/project_files.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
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

// A file name a project went by, held for the sample the project held when it
// was saved or loaded, as long as that sample lives (in the project or its
// history).
struct ProjectFileName {
    std::weak_ptr<engine::AudioBuffer> sample;
    QString name;
};

std::vector<ProjectFileName>& projectFileNames() {
    static std::vector<ProjectFileName> names;
    return names;
}

bool sameSample(const std::weak_ptr<engine::AudioBuffer>& a, const std::shared_ptr<engine::AudioBuffer>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// The project holding `sample` goes by the file at `path` from now on.
void nameProject(const std::shared_ptr<engine::AudioBuffer>& sample, const QString& path) {
    auto& names = projectFileNames();
    std::erase_if(names, [&](const ProjectFileName& n) { return n.sample.expired() || sameSample(n.sample, sample); });
    if (sample && !path.isEmpty()) names.push_back({sample, QFileInfo(path).completeBaseName()});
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

void finishLoad(LoadOutcome outcome, const QString& fileName) {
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
    nameProject(state.audioBuffer, fileName);
    markProjectSaved();
    alert("Project loaded successfully!");
}

}  // namespace

QString projectName() {
    for (const ProjectFileName& named : projectFileNames())
        if (state.audioBuffer && sameSample(named.sample, state.audioBuffer) && !named.name.isEmpty()) return named.name;
    return QString::fromStdString(state.sampleName);
}

void saveProject() {
    if (!state.audioBuffer) return alert("Load an audio file first");
    // The project as it stands at the click; edits made meanwhile do not enter the file.
    auto writtenPath = std::make_shared<QString>();
    saveFileWith(
        projectFileName(), {projectFilter}, kSaveWork,
        [document = projectDocumentOf(state), sample = state.audioBuffer, writtenPath](const QString& path,
                                                                                      WorkProgress& progress) {
            *writtenPath = path;
            return writeProjectArchiveFile(path, document, *sample, std::time(nullptr), progress);
        },
        [mark = projectMark(), sample = state.audioBuffer, writtenPath](bool written) {
            if (!written) return;
            nameProject(sample, *writtenPath);
            markProjectSaved(mark);
        });
}

void loadProject() {
    if (!mayDiscardUnsavedChanges()) return;
    // The load is a request for the sample from the moment its file is read.
    openFileViaDialog(
        {projectFilter}, kLoadWork,
        [](std::optional<OpenedFile> file, std::shared_ptr<BusyWork> work) {
            if (file) loadProjectFromBlob(std::move(file->arrayBuffer), std::move(work), file->name);
        },
        claimSampleRequest);
}

void loadProjectFromBlob(ByteBuffer file, std::shared_ptr<BusyWork> work, const QString& fileName) {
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
        [outcome, work, fileName] {
            // A cancelled load, or one superseded, changes nothing and says nothing.
            if (isLatestSampleRequest(*work) && !work->cancelled()) finishLoad(std::move(*outcome), fileName);
        });
}

}  // namespace norv
