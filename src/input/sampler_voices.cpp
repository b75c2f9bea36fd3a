/*
 * Plays a slice as one pitched voice per MIDI note. A start builds the nodes from the slice's
 * processed buffer, ramps the gain up and stores the voice under the note's key in
 * state.playingSources; a stop looks it up by the same key. Each start first fades out the note's
 * earlier voice, so that the key is free for the new one.
 */
#include "input/sampler_voices.h"

#include <cmath>

#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/base_audio_context.h"
#include "audio/engine/nodes/gain_node.h"
#include "audio/master_volume.h"
#include "audio/output_stage.h"
#include "audio/voice_chain.h"
#include "audio/voices.h"
#include "effects/dsp/slice_effects.h"

namespace norv {

double samplerPitchFactor(double slicePitch, int midiNote) {
    // With a slice pitch of 1, note 72 gives 2.0 and note 48 gives 0.5.
    return slicePitch * std::pow(2.0, (midiNote - kSamplerReferenceNote) / 12.0);
}

void playSliceSampler(int sliceIdx, int midiNote) {
    if (!state.audioBuffer) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice || !slice->enabled) return;

    stopSliceSampler(midiNote);
    engine::BaseAudioContext& context = initAudioContext();
    auto buffer = applyEffectsToSlice(sliceIdx);
    if (!buffer) return;  // the slice covers no frames: no voice
    // Read here because the buffer is moved into the nodes below and must not be used after that.
    const double length = buffer->duration();

    VoiceNodes nodes =
        connectVoiceNodes(context, std::move(buffer), samplerPitchFactor(slice->pitch, midiNote), slice->pan);
    const double now = context.currentTime();
    scheduleFadeIn(nodes.gain->gain(), now, fadeInSeconds(*slice), slice->volume * masterVolume());
    if (slice->mode == SliceMode::Loop) {
        nodes.source->setLoop(true);
        nodes.source->setLoopStart(0);
        nodes.source->setLoopEnd(length);
    }
    nodes.source->start(now, 0);
    state.playingSources[samplerVoiceKey(midiNote)] =
        std::make_shared<Voice>(Voice{nodes.source, nodes.gain, fadeOutSeconds(*slice), std::nullopt});
}

void stopSliceSampler(int midiNote) { fadeOutVoice(samplerVoiceKey(midiNote)); }

}  // namespace norv
