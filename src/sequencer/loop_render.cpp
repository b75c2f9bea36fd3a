#include "sequencer/loop_render.h"

#include "audio/engine/offline_audio_context.h"
#include "audio/voice_envelope.h"
#include "effects/dsp/slice_frames.h"

namespace norv {

namespace {

// A hit whose nodes are connected and whose envelope is set, waiting to be
// started. Starting a source lays the graph out again when it has changed,
// so every hit is placed before any is started.
struct PlacedHit {
    std::shared_ptr<engine::AudioBufferSourceNode> source;
    double start, offset;
    double content;  // seconds of the sample it plays
    double end;      // output time its envelope reaches 0
};

// The slice's stereo panner into the context's destination.
std::shared_ptr<engine::StereoPannerNode> connectPanner(engine::BaseAudioContext& context, const Slice& slice) {
    auto panner = context.createStereoPanner();
    panner->pan().setValue(static_cast<float>(slice.pan));
    panner->connect(context.destination());
    return panner;
}

bool sounds(const LoopSnapshot& snapshot, int sliceIdx) {
    if (sliceIdx < 0 || sliceIdx >= static_cast<int>(snapshot.slices.size())) return false;
    const Slice& slice = snapshot.slices[static_cast<std::size_t>(sliceIdx)];
    return slice.enabled && slice.end - slice.start > 0;
}

// What a reversed slice plays: its frames of every channel of the sample,
// last to first. Made once for all the hits of the slice.
std::shared_ptr<engine::AudioBuffer> reversedMaterial(const LoopSnapshot& snapshot, const Slice& slice) {
    const std::optional<FrameRange> frames = sliceFramesOf(slice.start, slice.end, *snapshot.sample);
    return frames ? reversedFrames(*snapshot.sample, *frames) : nullptr;
}

// Places one hit of a slice that sounds: the whole sample (every channel)
// from the slice's start at the slice's pitch -> gain envelope (volume x
// master volume, the slice's fades) -> `panner`; a reversed slice plays
// `reversed` from its beginning instead. The slice's material plays whole:
// envelope and stop are laid out on its length at that pitch. A loop-mode
// slice loops within its bounds but is stopped like a shot, so it sounds
// once.
PlacedHit playSliceOffline(engine::BaseAudioContext& context, const LoopSnapshot& snapshot, int sliceIdx,
                           double startTime, const std::shared_ptr<engine::StereoPannerNode>& panner,
                           const std::shared_ptr<engine::AudioBuffer>& reversed) {
    const Slice& slice = snapshot.slices[static_cast<std::size_t>(sliceIdx)];
    const double content = slice.end - slice.start;
    auto source = context.createBufferSource();
    auto gain = context.createGain();
    source->setBuffer(reversed ? reversed : snapshot.sample);
    source->playbackRate().setValue(static_cast<float>(slice.pitch));
    source->connect(gain);
    gain->connect(panner);

    const VoiceEnvelope envelope{slice.volume * snapshot.masterVolume, fadeInSeconds(slice), fadeOutSeconds(slice)};
    scheduleRise(gain->gain(), startTime, envelope);
    const double end = scheduleFall(gain->gain(), startTime, pitchedLength(content, slice.pitch), envelope);

    const double offset = reversed ? 0 : slice.start;
    if (slice.mode == SliceMode::Loop) {
        source->setLoop(true);
        source->setLoopStart(offset);
        source->setLoopEnd(reversed ? reversed->duration() : slice.end);
    }
    return PlacedHit{std::move(source), startTime, offset, content, end};
}

void startHit(const PlacedHit& hit) {
    hit.source->start(hit.start, hit.offset, hit.content);
    hit.source->stop(hit.end);
}

}  // namespace

std::vector<float> renderLoop(const LoopSnapshot& snapshot) {
    const double rate = snapshot.sample->sampleRate();
    engine::OfflineAudioContext context(1, loopFrameCount(snapshot.bpm, rate), rate);
    // The hits of one slice share its panner: with one pan for all of them,
    // panning their sum is panning each.
    std::vector<std::shared_ptr<engine::StereoPannerNode>> panners(snapshot.slices.size());
    std::vector<std::shared_ptr<engine::AudioBuffer>> reversed(snapshot.slices.size());
    std::vector<PlacedHit> placed;
    for (const LoopHit& hit : loopHits(snapshot)) {
        if (!sounds(snapshot, hit.slice)) continue;
        const auto position = static_cast<std::size_t>(hit.slice);
        const Slice& slice = snapshot.slices[position];
        if (slice.reverse && !reversed[position]) reversed[position] = reversedMaterial(snapshot, slice);
        if (slice.reverse && !reversed[position]) continue;  // it covers no frames
        auto& panner = panners[position];
        if (!panner) panner = connectPanner(context, slice);
        placed.push_back(playSliceOffline(context, snapshot, hit.slice, hit.time, panner, reversed[position]));
    }
    for (const PlacedHit& hit : placed) startHit(hit);
    const auto rendered = context.startRendering();
    const float* mono = rendered->getChannelData(0);
    return {mono, mono + rendered->length()};
}

}  // namespace norv
