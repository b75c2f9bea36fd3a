/*
 * Builds the sound of a slice from the project and starts it on a sound target. The ways to play a
 * slice share one path: playableSlice decides whether it may sound, the voice it would replace is
 * stopped, sliceSound gathers buffer and envelope, and the sound layer starts the result. The
 * overloads without a target pass on the live one.
 */
#include "playing/slice_playing.h"

#include "audio/placed_hits.h"
#include "audio/voice_envelope.h"
#include "model/state.h"
#include "playing/master_volume.h"
#include "stretch/slice_stretch.h"

namespace norv {

namespace {

// The live target registers into the record's run-time maps.
const bool liveRegistryIsTheRecords = [] {
    // The constant exists for its initialiser, which makes the registration once, while the
    // program's statics are set up.
    SoundTarget::registerLiveInto(state.playingSources, state.fullAudioSource);
    return true;
}();

}  // namespace

SliceRef playableSlice(int sliceIdx) {
    if (!state.audioBuffer) return nullptr;
    SliceRef slice = sliceAt(state, sliceIdx);
    return slice && slice->enabled ? slice : nullptr;
}

std::optional<VoiceSound> sliceSound(SoundTarget& target, int sliceIdx, const Slice& slice, double level,
                                     double playingBpm) {
    auto buffer = sliceVoiceBuffer(sliceIdx, playingBpm, voiceBufferDelivery(target));
    if (!buffer) return std::nullopt;  // the slice covers no frames: no voice
    // A level of 0.8 under a master volume of 0.5 gives a peak of 0.4. The master volume is read
    // here once, as the sound is built.
    const VoiceEnvelope envelope{level * masterVolume(), fadeInSeconds(slice), fadeOutSeconds(slice)};
    return VoiceSound{std::move(buffer), slice.pitch, slice.pan, envelope, slice.mode == SliceMode::Loop};
}

void playSlice(int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when,
               std::optional<double> playingBpm) {
    playSlice(SoundTarget::live(), sliceIdx, volumeOverride, when, playingBpm);
}

void playSlice(SoundTarget& target, int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when,
               std::optional<double> playingBpm) {
    const SliceRef slice = playableSlice(sliceIdx);
    if (!slice) return;
    // The voice it has fades from before the effects run, which may take
    // longer than a period; the new one starts from the frame it really can.
    stopSlice(target, sliceIdx);
    // An override of 0 still counts and plays at no volume; the slice's own volume is used only
    // when none is given.
    const double level = volumeOverride.value_or(slice->volume);
    std::optional<VoiceSound> sound =
        sliceSound(target, sliceIdx, *slice, level, playingBpm.value_or(currentSceneOf(state).bpm));
    if (sound) startSliceVoice(target, sliceIdx, std::move(*sound), when);
}

void placeSliceHits(PlacedHits& hits, SoundTarget& target, int sliceIdx, std::span<const double> times) {
    const SliceRef slice = playableSlice(sliceIdx);
    if (!slice) return;
    stopSlice(target, sliceIdx);
    const double bpm = currentSceneOf(state).bpm;
    // The sound is built once for all the times, so they share one buffer and one tempo.
    if (const std::optional<VoiceSound> sound = sliceSound(target, sliceIdx, *slice, slice->volume, bpm))
        hits.place(target, sliceIdx, *sound, times);
}

void playSliceSampler(int sliceIdx, int midiNote, std::optional<double> when) {
    playSliceSampler(SoundTarget::live(), sliceIdx, midiNote, when);
}

void playSliceSampler(SoundTarget& target, int sliceIdx, int midiNote, std::optional<double> when) {
    const SliceRef slice = playableSlice(sliceIdx);
    if (!slice) return;
    // Sampler voices are told apart by note and not by slice, so another note of the same slice is
    // not stopped here.
    stopSliceSampler(target, midiNote);
    std::optional<VoiceSound> sound = sliceSound(target, sliceIdx, *slice, slice->volume, currentSceneOf(state).bpm);
    if (!sound) return;
    // The sound is built as for playSlice; only its rate is replaced, by one that takes in both
    // the slice's pitch and the note.
    sound->playbackRate = samplerPitchFactor(slice->pitch, midiNote);
    startSamplerVoice(target, midiNote, std::move(*sound), when);
}

void updatePlayingSliceAudio(int sliceIdx) {
    if (!state.playingSources.contains(VoiceKey{sliceIdx})) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice) return;
    const SliceBounds present{slice->start, slice->end};
    // On the first call try_emplace stores the present bounds, so they compare equal and nothing
    // restarts. `seen` refers into the map and must be compared before the entry is overwritten
    // below.
    const SliceBounds& seen = slicePrevValues.try_emplace(sliceIdx, present).first->second;
    if (present.start != seen.start || present.end != seen.end) {
        // playSlice returns before its own stop when the slice is disabled, so without this the
        // old voice would sound on.
        stopSlice(sliceIdx);
        playSlice(sliceIdx);
    }
    slicePrevValues[sliceIdx] = present;
}

void playFullAudio() { playFullAudio(SoundTarget::live()); }

void playFullAudio(SoundTarget& target) {
    if (state.audioBuffer) startFullAudio(target, state.audioBuffer, masterVolume());
}

}  // namespace norv
