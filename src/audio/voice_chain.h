#pragma once
// The pieces every slice and sampler voice shares: the node chain into the
// output stage, the envelope's rise and fall, and the fade-out that ends a
// registered voice.
#include <cstdint>
#include <memory>

#include "model/state.h"

namespace norv::engine {
class AudioBufferSourceNode;
class AudioParam;
class BaseAudioContext;
class GainNode;
class StereoPannerNode;
}  // namespace norv::engine

namespace norv {

struct VoiceNodes {
    std::shared_ptr<engine::AudioBufferSourceNode> source;
    std::shared_ptr<engine::GainNode> gain;
    std::shared_ptr<engine::StereoPannerNode> panner;
};

// Buffer player (playing `buffer` at `playbackRate`) -> gain -> panner at
// `pan`, the panner feeding both sends of the output stage. The gain reads 0
// until the envelope says otherwise, so a voice stopped before its scheduled
// start stays silent. The player is not started.
VoiceNodes connectVoiceNodes(engine::BaseAudioContext& context, std::shared_ptr<engine::AudioBuffer> buffer,
                             double playbackRate, double pan);

// A slice's fades in seconds (a fadeIn of 0 reads as 1 ms, a fadeOut of 0 as 50 ms).
double fadeInSeconds(const Slice& slice);
double fadeOutSeconds(const Slice& slice);

// Envelope start: 0 at `start`, rising linearly to `level` at start + fadeIn.
void scheduleFadeIn(engine::AudioParam& gain, double start, double fadeIn, double level);

// Fades the voice registered under `key` out from now over its own
// fadeOutTime, stops its player at the end of the fade and removes the
// registration. Errors of a player that has already ended are ignored.
// Nothing happens when no voice is registered under `key`.
void fadeOutVoice(const VoiceKey& key);

// A value no other voice or preview of this run has.
std::uint64_t newVoiceToken();

}  // namespace norv
