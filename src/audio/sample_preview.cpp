// The whole-sample preview: every channel of the sample, unprocessed, at the
// master volume, straight to the target's destination (not through the
// reverb bus, so the record tap never hears it).
#include <chrono>
#include <cmath>

#include "model/state.h"
#include "audio/engine/base_audio_context.h"
#include "audio/master_volume.h"
#include "audio/voice_chain.h"
#include "audio/voices.h"

namespace norv {

namespace {

constexpr double kStopAfterEndMs = 10;

// Stops the preview recorded in `slot` at once (a player that has already
// ended ignores the stop) and clears the slot.
void stopPreviewIn(std::shared_ptr<FullAudioPreview>& slot) {
    if (!slot) return;
    const std::shared_ptr<FullAudioPreview> preview = std::move(slot);
    slot = nullptr;
    preview->source->stop();
}

}  // namespace

void playFullAudio() { playFullAudio(SoundTarget::live()); }

void playFullAudio(SoundTarget& target) {
    if (!state.audioBuffer) return;
    std::shared_ptr<FullAudioPreview>& slot = target.preview();
    stopPreviewIn(slot);
    engine::BaseAudioContext& context = target.context();

    auto preview = std::make_shared<FullAudioPreview>(
        FullAudioPreview{context.createBufferSource(), context.createGain(), newVoiceToken()});
    preview->source->setBuffer(state.audioBuffer);
    preview->gainNode->gain().setValue(static_cast<float>(masterVolume()));
    preview->source->connect(preview->gainNode);
    preview->gainNode->connect(context.destination());
    preview->source->start();
    slot = preview;

    const auto delay = std::chrono::milliseconds(std::llround(state.audioBuffer->duration() * 1000 + kStopAfterEndMs));
    target.later(delay, [&slot, token = preview->token] {
        if (slot && slot->token == token) stopPreviewIn(slot);
    });
}

void stopFullAudio() { stopFullAudio(SoundTarget::live()); }
void stopFullAudio(SoundTarget& target) { stopPreviewIn(target.preview()); }

}  // namespace norv
