/*
 * Carries one recording from the request for an input to its adoption as the sample. start has the
 * stream opened in the background and opened receives it and sets the timers going; each piece
 * then passes from the stream through taken_ into capture_. A set stream_ marks a running
 * recording. The user's stop, the time limit and a lost microphone all end in close and then
 * finish, in that order, since close still fills the capture that finish gives away.
 */
#include "recording/microphone_recorder.h"

#include <QComboBox>
#include <QPushButton>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "io/capture_file.h"
#include "io/file_service.h"
#include "io/log.h"
#include "model/state.h"
#include "recording/in_background.h"
#include "recording/microphone_list.h"
#include "recording/record_button_look.h"
#include "recording/recording_adoption.h"
#include "recording/recording_texts.h"

namespace norv {

namespace {

// A capture that has not called back for this many pieces has lost its device.
constexpr int kStallTicks = 10;

}  // namespace

// The answer of the background opening: without a stream, `failure` picks the notice shown and
// `error` goes to the log.
struct MicrophoneRecorder::OpenedInput {
    std::unique_ptr<engine::InputStream> stream;
    engine::InputFailure failure = engine::InputFailure::Other;
    std::string error;
};

MicrophoneRecorder::MicrophoneRecorder(QPushButton* button, QComboBox* select)
    : QObject(button), button_(button), select_(select) {
    pieces_.setInterval(kPieceInterval);
    connect(&pieces_, &QTimer::timeout, this, [this] {
        takePiece();
        watchMicrophone();
    });
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] { stop(); });
}

// A recording still running is dropped here: finish is not called, so nothing is adopted.
MicrophoneRecorder::~MicrophoneRecorder() {
    if (stream_) {
        stream_->close();
        state.isRecording = false;
    }
}

long long MicrophoneRecorder::capturedFrames() const { return capture_ ? capture_->frames() : 0; }

void MicrophoneRecorder::populateList() { refreshMicSelect(select_); }

void MicrophoneRecorder::start() {
    // requesting_ covers the time from the press until the answer, stream_ the recording itself;
    // together they keep a second input from being opened.
    if (requesting_ || stream_) return;
    requesting_ = true;
    engine::InputRequest request;
    // The request is filled before the hand-over and copied into the work, which then touches
    // neither `state` nor this object off the user-interface thread.
    request.deviceId = state.micDeviceId;
    request.sampleRate = initAudioContext().sampleRate();
    request.ringSeconds = ringSeconds_;
    const std::optional<OutputSoundSystem> system = outputSoundSystem();
    if (system) {
        request.api = system->api;
        request.ownClient = system->clientName;
        request.clientName = system->clientName + " input";
    }
    inBackground<OpenedInput>(
        this,
        [system, request] {
            OpenedInput result;
            if (!system) {
                result.failure = engine::InputFailure::NotFound;
                result.error = "no sound system plays the output";
                return result;
            }
            result.stream = engine::InputStream::open(request, result.failure, result.error);
            return result;
        },
        [this](OpenedInput& result) { opened(result); });
}

void MicrophoneRecorder::opened(OpenedInput& result) {
    // Cleared before anything can fail, so that REC can be pressed again after a failed opening.
    requesting_ = false;
    if (!result.stream) {
        logError("Microphone error:", result.error);
        alert(microphoneFailureNotice(result.failure));
        return;
    }
    populateList();
    try {
        // Made while the stream is still local: if this throws, stream_ stays empty and the
        // recorder is idle.
        capture_ = std::make_unique<CaptureFile>(result.stream->channels());
    } catch (const std::exception& e) {
        result.stream->close();
        logError("Recording error:", e.what());
        alert(QString("Error processing recording: ") + e.what());
        return;
    }
    stream_ = std::move(result.stream);
    // Taken from the stream and not from the request, as finish hands the frames on under this
    // rate.
    sampleRate_ = stream_->sampleRate();
    logInfo("Recording from " + stream_->deviceName() + " at " + std::to_string(static_cast<long>(sampleRate_)) +
            " Hz, " + std::to_string(capture_->channels()) + " channel(s)");
    stalledTicks_ = 0;
    lostSamples_ = 0;
    lastCallbackCount_ = stream_->callbackCount();
    state.isRecording = true;
    pieces_.start();
    limit_.start(timeLimit_);
    showRecordingLook(button_);
}

void MicrophoneRecorder::takePiece() {
    if (!stream_) return;
    taken_.clear();
    stream_->takeFrames(taken_);
    keep(taken_.size());
}

void MicrophoneRecorder::keep(std::size_t samples) {
    // `samples` counts the values of all channels: 960 of them in stereo are 480 frames. A failed
    // append is logged once per recording, and finish tells the user.
    if (samples > 0 && !capture_->append(taken_.data(), samples / capture_->channels()) && !failureLogged_) {
        failureLogged_ = true;
        logError("Recording error:", capture_->error());
    }
}

void MicrophoneRecorder::watchMicrophone() {
    if (!stream_) return;
    if (!stream_->running()) return endOnItsOwn("the microphone " + stream_->deviceName() + " went away");
    const std::uint64_t calls = stream_->callbackCount();
    // One new callback since the last tick sets the count back to 0. With a tick every 100 ms, ten
    // in a row without any, about a second, end the recording.
    stalledTicks_ = calls == lastCallbackCount_ ? stalledTicks_ + 1 : 0;
    lastCallbackCount_ = calls;
    if (stalledTicks_ >= kStallTicks) endOnItsOwn("the input stopped delivering sound");
}

void MicrophoneRecorder::endOnItsOwn(const std::string& why) {
    logError("Recording ended:", why);
    close();
    finish();
}

void MicrophoneRecorder::stop() {
    // While the input is still being opened there is no stream, so a stop then does not call the
    // opening off.
    if (!stream_) return;
    close();
    finish();
}

void MicrophoneRecorder::close() {
    pieces_.stop();
    limit_.stop();
    // Closed before the last take, so that no sound comes in after it; the object itself is kept
    // until its loss counters have been read.
    stream_->close();
    takePiece();  // what arrived since the last piece
    lostSamples_ = stream_->droppedSamples();
    if (const std::uint64_t tail = stream_->samplesLostAtEnd()) {
        taken_.assign(tail, 0.0f);  // up to the end the recording keeps its length
        keep(taken_.size());
    }
    if (lostSamples_ > 0)
        logError("Recording warning:", std::to_string(lostSamples_) +
                                           " samples were lost: the program was too busy to take them; kept as silence");
    stream_.reset();
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<float>().swap(taken_);
    state.isRecording = false;
}

void MicrophoneRecorder::finish() {
    showIdleLook(button_);
    // Moved out first, so the recorder holds no capture by the time a notice is shown.
    std::shared_ptr<CaptureFile> capture = std::move(capture_);
    failureLogged_ = false;
    // The loss is counted over all channels: 9600 samples in stereo at 48000 Hz are 0.1 s.
    if (lostSamples_ > 0)
        alert(recordingGapNotice(static_cast<double>(lostSamples_) / capture->channels() / sampleRate_));
    if (capture->frames() == 0) {
        logError("Recording error:", "no audio data was captured");
        alert(kNoAudioCapturedNotice);
        return;
    }
    // A capture that failed partway is given up whole; the frames written before the failure are
    // not adopted.
    if (capture->failed()) {
        alert(QString("Error processing recording: ") + QString::fromStdString(capture->error()));
        return;
    }
    adoptRecording(std::move(capture), static_cast<std::uint32_t>(sampleRate_), button_->window()->width());
}

}  // namespace norv
