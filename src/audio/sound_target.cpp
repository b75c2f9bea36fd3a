/*
 * Decides which context, inputs and registry a voice uses. A null context_ marks the live target,
 * which asks the output stage for its context and sends at each call; other targets use what they
 * were built with. The registry is reached through pointers, so the live one can be redirected.
 */
#include "audio/sound_target.h"

#include <QCoreApplication>
#include <QTimer>

#include "audio/engine/audio_context.h"
#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"

namespace norv {

SoundTarget& SoundTarget::live() {
    static SoundTarget target;
    return target;
}

// Keeps only the addresses, so both objects must outlive their use by the live target. Voices
// registered earlier are not moved over.
void SoundTarget::registerLiveInto(Voices& voices, std::shared_ptr<FullAudioPreview>& preview) {
    SoundTarget& target = live();
    target.voices_ = &voices;
    target.preview_ = &preview;
}

SoundTarget::SoundTarget() : voices_(&ownVoices_), preview_(&ownPreview_) {}

SoundTarget::SoundTarget(std::shared_ptr<engine::BaseAudioContext> context,
                         std::vector<std::shared_ptr<engine::AudioNode>> voiceInputs)
    : context_(std::move(context)),
      voiceInputs_(std::move(voiceInputs)),
      voices_(&ownVoices_),
      preview_(&ownPreview_) {}

SoundTarget::~SoundTarget() = default;

bool SoundTarget::playsInRealTime() { return dynamic_cast<engine::AudioContext*>(&context()) != nullptr; }

engine::BaseAudioContext& SoundTarget::context() { return context_ ? *context_ : initAudioContext(); }

void SoundTarget::connectVoice(engine::AudioNode& voiceOutput) {
    if (context_) {
        for (const auto& input : voiceInputs_) voiceOutput.connect(input);
        return;
    }
    // The sends are null until the stage is built, so context() must have been called before;
    // startVoice does that first.
    const OutputStage& stage = outputStage();
    voiceOutput.connect(stage.reverbDryGainNode);
    voiceOutput.connect(stage.reverbWetGainNode);
}

void SoundTarget::later(std::chrono::milliseconds delay, std::function<void()> tidy) const {
    if (context_) return;
    QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), std::move(tidy));
}

}  // namespace norv
