#include "audio/voices.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "model/state.h"
#include "audio/engine/base_audio_context.h"
#include "audio/master_volume.h"
#include "audio/output_stage.h"
#include "audio/voice_chain.h"
#include "effects/dsp/slice_effects.h"

namespace norv {

namespace {

// The player stops, and the registration goes, a little after the envelope has
// reached 0.
constexpr double kStopAfterEnd = 0.01;
constexpr double kCleanUpAfterEndMs = 10;

// Removes the registration of the shot voice carrying `token` once its sound
// is over; a newer voice of the same slice carries another token and stays.
void scheduleCleanUp(int sliceIdx, std::uint64_t token, double delayMs) {
    const auto delay = std::chrono::milliseconds(std::max<long long>(0, std::llround(delayMs)));
    QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), [sliceIdx, token] {
        auto registered = state.playingSources.find(VoiceKey{sliceIdx});
        if (registered != state.playingSources.end() && registered->second->token == token)
            state.playingSources.erase(registered);
    });
}

}  // namespace

void playSlice(int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when) {
    if (!state.audioBuffer) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice || !slice->enabled) return;
    const double level = volumeOverride.value_or(slice->volume);

    stopSlice(sliceIdx);
    engine::BaseAudioContext& context = initAudioContext();
    const double now = context.currentTime();
    const double start = when && std::isfinite(*when) ? std::max(*when, now) : now;

    auto buffer = applyEffectsToSlice(sliceIdx);
    if (!buffer) return;  // the slice covers no frames: no voice

    // The envelope and the stop are laid out on the unpitched length.
    const double length = buffer->duration();
    const double fadeIn = fadeInSeconds(*slice);
    const double fadeOut = fadeOutSeconds(*slice);
    const double peak = level * masterVolume();

    VoiceNodes nodes = connectVoiceNodes(context, std::move(buffer), slice->pitch, slice->pan);
    engine::AudioParam& gain = nodes.gain->gain();
    scheduleFadeIn(gain, start, fadeIn, peak);
    auto voice = std::make_shared<Voice>(Voice{nodes.source, nodes.gain, fadeOut, std::nullopt});

    if (slice->mode == SliceMode::Loop) {
        nodes.source->setLoop(true);
        nodes.source->setLoopStart(0);
        nodes.source->setLoopEnd(length);
        nodes.source->start(start, 0);
        state.playingSources[sliceIdx] = voice;
        return;
    }

    voice->token = newVoiceToken();
    nodes.source->start(start, 0, length);
    state.playingSources[sliceIdx] = voice;
    // Hold the level from the start of the fade-out. A fade-out longer than the
    // slice begins before the voice does: the rise and the fall then meet.
    const double fadeOutStart = start + (length - fadeOut);
    if (fadeOutStart >= start) gain.setValueAtTime(static_cast<float>(peak), fadeOutStart);
    gain.linearRampToValueAtTime(0, start + length);
    nodes.source->stop(start + length + kStopAfterEnd);
    scheduleCleanUp(sliceIdx, *voice->token, (start - now + length) * 1000 + kCleanUpAfterEndMs);
}

void stopSlice(int sliceIdx) { fadeOutVoice(VoiceKey{sliceIdx}); }

void updatePlayingSliceAudio(int sliceIdx) {
    if (!state.playingSources.contains(VoiceKey{sliceIdx})) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice) return;
    const SliceBounds present{slice->start, slice->end};
    const SliceBounds& seen = slicePrevValues.try_emplace(sliceIdx, present).first->second;
    if (present.start != seen.start || present.end != seen.end) {
        stopSlice(sliceIdx);
        playSlice(sliceIdx);
    }
    slicePrevValues[sliceIdx] = present;
}

}  // namespace norv
