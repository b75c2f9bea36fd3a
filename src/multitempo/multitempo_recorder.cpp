/*
 * Records the output into a take and hands the finished take over for saving. Starting opens the
 * take, builds the capture nodes and then sets the recording flag; from there each captured block
 * goes through keepBlock into the take keeper. Stopping, by the user or after a full or failed
 * take, clears the flag, removes the nodes, and only then closes the take and judges what it
 * holds. The flag in the shared state is the gate for all of this.
 */
#include "multitempo/multitempo_recorder.h"

#include <QPointer>
#include <QTimer>

#include <exception>
#include <string>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "io/file_service.h"
#include "io/log.h"
#include "model/state.h"
#include "multitempo/multitempo_players.h"
#include "multitempo/take_saving.h"

namespace norv {

namespace {

constexpr const char* kLogPrefix = "Multi-tempo recording:";

// For example, 24000 frames at 48000 Hz read "24000 frames (0.500000 s)".
std::string framesText(long long frames, double rate) {
    return std::to_string(frames) + " frames (" + std::to_string(static_cast<double>(frames) / rate) + " s)";
}

}  // namespace

MultiTempoRecorder::MultiTempoRecorder(MultiTempoPlayers& players, QObject* parent, long long maxFrames)
    : QObject(parent), players_(players), take_(maxFrames) {}

// The capture callback holds a plain pointer to this object, so it has to be removed before the
// object goes. A take still running is dropped without a save or a signal.
MultiTempoRecorder::~MultiTempoRecorder() {
    if (!mtRecProcessor_) return;
    state.mtRecording = false;
    endCapture();
}

bool MultiTempoRecorder::recording() const { return state.mtRecording; }

void MultiTempoRecorder::toggle() {
    if (state.mtRecording)
        stopMultiTempoRecording();
    else
        startMultiTempoRecording();
}

void MultiTempoRecorder::startMultiTempoRecording() {
    if (state.mtRecording) return;
    engine::BaseAudioContext& context = initAudioContext();
    resumeAudioContext();
    // The tap must exist before the capture node is connected to it below.
    if (!outputStage().recordTapNode) initReverbNodes();

    // Opening the file can throw, so it comes before any node is made: returning here leaves
    // nothing to undo.
    try {
        take_.begin(state);
    } catch (const std::exception& e) {
        logError(kLogPrefix, e.what());
        alert(QString("Erro ao guardar o ficheiro: ") + QString::fromUtf8(e.what()));
        return;
    }
    ++takeNumber_;
    mtRecProcessor_ = context.createScriptProcessor(kTakeBlockFrames, 2, 2);
    mtRecProcessor_->setOnAudioProcess([this](const engine::AudioProcessingEvent& event) { keepBlock(event); });
    mtRecSilentGain_ = context.createGain();
    mtRecSilentGain_->gain().setValue(0.0f);
    outputStage().recordTapNode->connect(mtRecProcessor_);
    mtRecProcessor_->connect(mtRecSilentGain_);
    mtRecSilentGain_->connect(context.destination());

    // Set once the nodes are connected and before the players start, so their first hits fall
    // inside the take. Players already running are not restarted; the take joins them where they
    // are.
    state.mtRecording = true;
    emit recordingChanged(true);
    if (!players_.running()) players_.play();
}

void MultiTempoRecorder::keepBlock(const engine::AudioProcessingEvent& event) {
    if (!state.mtRecording) return;  // a block that arrives after the take has ended
    const engine::AudioBuffer& block = *event.inputBuffer;
    const float* right = block.numberOfChannels() > 1 ? block.getChannelData(1) : nullptr;
    const TakeKeeper::Outcome outcome = take_.add(state, block.getChannelData(0), right, block.length(),
                                                  event.playbackTime, block.sampleRate());
    if (outcome.framesLostBefore > 0)
        logError(kLogPrefix, framesText(outcome.framesLostBefore, block.sampleRate()) +
                                 " lost before the block at " + std::to_string(event.playbackTime) +
                                 " s: the user-interface thread did not collect the capture in time; kept as silence");
    if (outcome.full) {
        // The block that did not fit left the length unchanged, so this is what the take really
        // holds.
        logError(kLogPrefix, "the take reached the longest a WAV file can hold, " +
                                 framesText(state.mtRecLength, block.sampleRate()) + "; stopped");
        alert(kTakeAtLimitNotice);
    }
    if (outcome.failed) {
        logError(kLogPrefix, take_.error() + "; stopped");
        alert(QString("Erro ao guardar o ficheiro: ") + QString::fromStdString(take_.error()));
    }
    // Reached once per take, since the keeper ignores every block after a full or failed one. If
    // the user ends take 3 and starts take 4 before the timer fires, the numbers differ and take 4
    // goes on.
    if (outcome.full || outcome.failed) {
        // Not from inside the capture callback, which ending the take removes.
        QTimer::singleShot(0, this, [this, take = takeNumber_] {
            if (take == takeNumber_) stopMultiTempoRecording();
        });
    }
}

// Needs the capture nodes to exist; callers check that or the recording flag first. Errors from
// disconnecting are swallowed so that the callback and the nodes are released in any case.
void MultiTempoRecorder::endCapture() {
    try {
        if (outputStage().recordTapNode) outputStage().recordTapNode->disconnect(mtRecProcessor_);
    } catch (const std::exception&) {
    }
    try {
        mtRecProcessor_->disconnect();
        mtRecSilentGain_->disconnect();
    } catch (const std::exception&) {
    }
    mtRecProcessor_->setOnAudioProcess({});
    mtRecProcessor_.reset();
    mtRecSilentGain_.reset();
}

void MultiTempoRecorder::stopMultiTempoRecording() {
    if (!state.mtRecording) return;
    // Cleared first, so a late block is ignored and a second call returns at once.
    state.mtRecording = false;
    endCapture();
    emit recordingChanged(false);
    if (players_.running()) players_.stop();

    const double rate = initAudioContext().sampleRate();
    // Finishing resets the length in the state, so the frame count is read from the file from here
    // on. The count of lost frames stays until the next take begins.
    std::shared_ptr<CaptureFile> take = take_.finish(state);
    if (take_.lostFrames() > 0) {
        logError(kLogPrefix, "the take misses " + framesText(take_.lostFrames(), rate) + " in all, kept as silence");
        alert(recordingGapNotice(static_cast<double>(take_.lostFrames()) / rate));
    }
    // A failed take is not offered for saving, and its error was already shown when the block
    // failed; only an empty take gets the notice.
    if (!take || take->frames() == 0 || take->failed()) {
        if (!take || !take->failed()) alert(kNothingRecordedNotice);
        return;
    }
    // The answer may come after the recorder is gone, hence the guarded pointer. Without a written
    // path no signal is sent.
    saveTake(std::move(take), static_cast<std::uint32_t>(rate),
             [recorder = QPointer<MultiTempoRecorder>(this)](std::optional<QString> written) {
                 if (written && recorder) emit recorder->takeSaved(*written);
             });
}

}  // namespace norv
