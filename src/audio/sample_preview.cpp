// The whole-sample preview: every channel of the sample, unprocessed, at the
// master volume, straight to the device output (not through the reverb bus,
// so the record tap never hears it).
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <exception>

#include "model/state.h"
#include "audio/engine/base_audio_context.h"
#include "audio/master_volume.h"
#include "audio/output_stage.h"
#include "audio/voice_chain.h"
#include "audio/voices.h"

namespace norv {

namespace {
constexpr double kStopAfterEndMs = 10;
}

void playFullAudio() {
    if (!state.audioBuffer) return;
    if (state.fullAudioSource) stopFullAudio();
    engine::BaseAudioContext& context = initAudioContext();

    auto preview = std::make_shared<FullAudioPreview>(
        FullAudioPreview{context.createBufferSource(), context.createGain(), newVoiceToken()});
    preview->source->setBuffer(state.audioBuffer);
    preview->gainNode->gain().setValue(static_cast<float>(masterVolume()));
    preview->source->connect(preview->gainNode);
    preview->gainNode->connect(context.destination());
    preview->source->start();
    state.fullAudioSource = preview;

    const auto delay = std::chrono::milliseconds(std::llround(state.audioBuffer->duration() * 1000 + kStopAfterEndMs));
    QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), [token = preview->token] {
        if (state.fullAudioSource && state.fullAudioSource->token == token) stopFullAudio();
    });
}

void stopFullAudio() {
    if (!state.fullAudioSource) return;
    const std::shared_ptr<FullAudioPreview> preview = std::move(state.fullAudioSource);
    state.fullAudioSource = nullptr;
    try {
        preview->source->stop();
    } catch (const std::exception&) {
        // Already ended.
    }
}

}  // namespace norv
