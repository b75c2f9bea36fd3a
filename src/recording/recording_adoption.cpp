/*
 * Takes a finished capture through two stages: reading it back as a WAV file, then decoding that
 * and adopting the result as the sample. One busy work object is passed through both stages and
 * also carries the claim that decides whether this recording is still the latest request. A
 * failure at either stage is logged and shown, and ends the chain before the sample is touched.
 */
#include "recording/recording_adoption.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <utility>

#include "audio/output_stage.h"
#include "editor/editor_actions.h"
#include "editor/sample_import.h"
#include "io/capture_file.h"
#include "io/capture_wav.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/sample_requests.h"
#include "recording/recording_texts.h"

namespace norv {
namespace {

void decodeRecording(ByteBuffer wav, double windowWidth, std::shared_ptr<BusyWork> work) {
    resumeAudioContext();
    decodeSampleInBackground(
        std::move(wav),
        [windowWidth](DecodedSample& result, bool latest) {
            // A superseded result is dropped without a message, even when its decoding failed.
            if (!latest) return;  // a later import or recording decides
            if (!result.sample) {
                logError("decodeAudioData error:", result.error);
                alert("Error decoding audio: " + QString::fromStdString(result.error));
                return;
            }
            adoptImportedSample(std::move(result.sample),
                                recordingName(QDateTime::currentMSecsSinceEpoch()).toStdString(), windowWidth,
                                std::move(result.cache), "Record sample");
        },
        std::move(work), windowWidth);
}

}  // namespace

void adoptRecording(std::shared_ptr<CaptureFile> capture, std::uint32_t sampleRate, double windowWidth) {
    auto work = startBusyWork(kDecodeWork);
    claimSampleRequest(work);  // at the stop: a later import or recording decides
    // Shared by the two steps below: the first fills them, the second reads them. An empty
    // optional means the capture could not be read, and error then holds the reason.
    auto wav = std::make_shared<std::optional<ByteBuffer>>();
    auto error = std::make_shared<std::string>();
    runStep(
        work,
        [capture = std::move(capture), sampleRate, wav, error](WorkProgress&) mutable {
            *wav = floatWavFromCapture(*capture, sampleRate, *error);
            // The step took over this function's reference, so this releases it before decoding
            // begins and not when the step itself is destroyed.
            capture.reset();  // the file goes once read
        },
        [work, wav, error, windowWidth] {
            if (!*wav) {
                logError("Recording error:", *error);
                alert(kUnreadableRecordingNotice);
                return;
            }
            // Moving the buffer out avoids a second copy of the whole recording in memory.
            decodeRecording(std::move(**wav), windowWidth, work);
        });
}

}  // namespace norv
