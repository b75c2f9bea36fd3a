// The whole-sample preview: every channel of the sample, unprocessed, at the
// level it is given, straight to the target's destination (not through the
// reverb bus, so the record tap never hears it).
#include <chrono>
#include <cmath>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/base_audio_context.h"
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

void startFullAudio(SoundTarget& target, std::shared_ptr<engine::AudioBuffer> sample, double level) {
    std::shared_ptr<FullAudioPreview>& slot = target.preview();
    stopPreviewIn(slot);
    engine::BaseAudioContext& context = target.context();

    auto preview = std::make_shared<FullAudioPreview>(
        FullAudioPreview{context.createBufferSource(), context.createGain(), newVoiceToken()});
    const double duration = sample->duration();
    preview->source->setBuffer(std::move(sample));
    preview->gainNode->gain().setValue(static_cast<float>(level));
    preview->source->connect(preview->gainNode);
    preview->gainNode->connect(context.destination());
    preview->source->start();
    slot = preview;

    const auto delay = std::chrono::milliseconds(std::llround(duration * 1000 + kStopAfterEndMs));
    target.later(delay, [&slot, token = preview->token] {
        if (slot && slot->token == token) stopPreviewIn(slot);
    });
}

void stopFullAudio() { stopFullAudio(SoundTarget::live()); }
void stopFullAudio(SoundTarget& target) { stopPreviewIn(target.preview()); }

}  // namespace norv
