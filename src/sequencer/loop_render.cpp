#include "sequencer/loop_render.h"

#include "audio/engine/offline_audio_context.h"

namespace norv {

void playSliceOffline(engine::BaseAudioContext& context, const LoopSnapshot& snapshot, int sliceIdx,
                      double startTime) {
    if (sliceIdx < 0 || sliceIdx >= static_cast<int>(snapshot.slices.size())) return;
    const Slice& slice = snapshot.slices[static_cast<std::size_t>(sliceIdx)];
    if (!slice.enabled) return;
    const double length = slice.end - slice.start;
    if (!(length > 0)) return;

    auto source = context.createBufferSource();
    auto gain = context.createGain();
    auto panner = context.createStereoPanner();
    source->setBuffer(snapshot.sample);
    source->playbackRate().setValue(static_cast<float>(slice.pitch));
    panner->pan().setValue(static_cast<float>(slice.pan));
    source->connect(gain);
    gain->connect(panner);
    panner->connect(context.destination());

    const double level = slice.volume * snapshot.masterVolume;
    const double fadeIn = slice.effectiveFadeInMs() / 1000.0;
    const double fadeOut = slice.effectiveFadeOutMs() / 1000.0;
    const double end = startTime + length;
    engine::AudioParam& envelope = gain->gain();
    envelope.setValueAtTime(0, startTime);
    envelope.linearRampToValueAtTime(static_cast<float>(level), startTime + fadeIn);
    // Hold the level from the start of the fade-out. A fade-out longer than
    // the slice would put that point before the hit, where it changes nothing
    // (and before 0 on the first step, which the engine refuses): the rise
    // then runs straight into the fall.
    const double fadeOutStart = startTime + (length - fadeOut);
    if (fadeOutStart >= startTime) envelope.setValueAtTime(static_cast<float>(level), fadeOutStart);
    envelope.linearRampToValueAtTime(0, end);

    if (slice.mode == SliceMode::Loop) {
        source->setLoop(true);
        source->setLoopStart(slice.start);
        source->setLoopEnd(slice.end);
    }
    source->start(startTime, slice.start, length);
    source->stop(end);
}

std::vector<float> renderLoop(const LoopSnapshot& snapshot) {
    const double rate = snapshot.sample->sampleRate();
    engine::OfflineAudioContext context(1, loopFrameCount(snapshot.bpm, rate), rate);
    for (const LoopHit& hit : loopHits(snapshot)) playSliceOffline(context, snapshot, hit.slice, hit.time);
    const auto rendered = context.startRendering();
    const float* mono = rendered->getChannelData(0);
    return {mono, mono + rendered->length()};
}

}  // namespace norv
