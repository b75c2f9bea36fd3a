#include "audio/voice_chain.h"

#include <exception>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "audio/voices.h"

namespace norv {

VoiceNodes connectVoiceNodes(engine::BaseAudioContext& context, std::shared_ptr<engine::AudioBuffer> buffer,
                             double playbackRate, double pan) {
    VoiceNodes nodes{context.createBufferSource(), context.createGain(), context.createStereoPanner()};
    nodes.source->setBuffer(std::move(buffer));
    nodes.source->playbackRate().setValue(static_cast<float>(playbackRate));
    nodes.gain->gain().setValue(0);
    nodes.panner->pan().setValue(static_cast<float>(pan));

    const OutputStage& stage = outputStage();
    nodes.source->connect(nodes.gain);
    nodes.gain->connect(nodes.panner);
    nodes.panner->connect(stage.reverbDryGainNode);
    nodes.panner->connect(stage.reverbWetGainNode);
    return nodes;
}

double fadeInSeconds(const Slice& slice) { return slice.effectiveFadeInMs() / 1000.0; }
double fadeOutSeconds(const Slice& slice) { return slice.effectiveFadeOutMs() / 1000.0; }

void scheduleFadeIn(engine::AudioParam& gain, double start, double fadeIn, double level) {
    gain.setValueAtTime(0, start);
    gain.linearRampToValueAtTime(static_cast<float>(level), start + fadeIn);
}

void fadeOutVoice(const VoiceKey& key) {
    auto registered = state.playingSources.find(key);
    if (registered == state.playingSources.end()) return;
    const std::shared_ptr<Voice> voice = registered->second;
    state.playingSources.erase(registered);

    const double now = initAudioContext().currentTime();
    const double end = now + voice->fadeOutTime;
    try {
        engine::AudioParam& gain = voice->gainNode->gain();
        gain.cancelScheduledValues(now);
        gain.setValueAtTime(gain.value(), now);
        gain.linearRampToValueAtTime(0, end);
        voice->source->stop(end);
    } catch (const std::exception&) {
        // The player has already ended: nothing left to fade.
    }
}

std::uint64_t newVoiceToken() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace norv
