#include "sequencer/export/loop_render.h"

#include <algorithm>
#include <optional>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/voice_envelope.h"
#include "audio/effects/slice_frames.h"
#include "stretch/stretched_frames.h"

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

// What a slice's hits play: the whole sample from the slice's start; or,
// reversed or stretched to the bar's tempo (in the best quality), the slice's
// frames of every channel as a buffer of their own, from its beginning. Made
// once for all the hits of the slice; none when it covers no frames.
struct SliceMaterial {
    std::shared_ptr<engine::AudioBuffer> buffer;
    double offset, content, loopStart, loopEnd;
};

std::optional<SliceMaterial> materialOf(const LoopSnapshot& snapshot, const Slice& slice) {
    if (!slice.reverse && !snapshot.stretch)
        return SliceMaterial{snapshot.sample, slice.start, slice.end - slice.start, slice.start, slice.end};
    const std::optional<FrameRange> frames = sliceFramesOf(slice.start, slice.end, *snapshot.sample);
    if (!frames) return std::nullopt;
    std::shared_ptr<engine::AudioBuffer> buffer;
    if (snapshot.stretch) {
        const auto stretched =
            stretchedFrames(snapshot.sample, loopExportStretch(*frames, *snapshot.stretch, slice.reverse));
        buffer = engine::AudioBuffer::create(stretched->size(), stretched->front().size(),
                                             snapshot.sample->sampleRate());
        for (std::size_t c = 0; c < stretched->size(); ++c)
            std::copy((*stretched)[c].begin(), (*stretched)[c].end(), buffer->getChannelData(c));
    } else {
        buffer = reversedFrames(*snapshot.sample, *frames);
    }
    const double length = buffer->duration();
    return SliceMaterial{std::move(buffer), 0, length, 0, length};
}

// Places one hit of a slice that sounds: its material at the slice's pitch
// -> gain envelope (volume x master volume, the slice's fades) -> `panner`.
// The slice's material plays whole: envelope and stop are laid out on its
// length at that pitch. A loop-mode slice loops within its material but is
// stopped like a shot, so it sounds once.
PlacedHit playSliceOffline(engine::BaseAudioContext& context, const LoopSnapshot& snapshot,
                           const SliceMaterial& material, int sliceIdx, double startTime,
                           const std::shared_ptr<engine::StereoPannerNode>& panner) {
    const Slice& slice = snapshot.slices[static_cast<std::size_t>(sliceIdx)];
    const double content = material.content;
    auto source = context.createBufferSource();
    auto gain = context.createGain();
    source->setBuffer(material.buffer);
    source->playbackRate().setValue(static_cast<float>(slice.pitch));
    source->connect(gain);
    gain->connect(panner);

    const VoiceEnvelope envelope{slice.volume * snapshot.masterVolume, fadeInSeconds(slice), fadeOutSeconds(slice)};
    scheduleRise(gain->gain(), startTime, envelope);
    const double end = scheduleFall(gain->gain(), startTime, pitchedLength(content, slice.pitch), envelope);

    if (slice.mode == SliceMode::Loop) {
        source->setLoop(true);
        source->setLoopStart(material.loopStart);
        source->setLoopEnd(material.loopEnd);
    }
    return PlacedHit{std::move(source), startTime, material.offset, content, end};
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
    // Per slice: not made yet, or made (none when the slice covers no frames).
    std::vector<std::optional<std::optional<SliceMaterial>>> materials(snapshot.slices.size());
    std::vector<PlacedHit> placed;
    for (const LoopHit& hit : loopHits(snapshot)) {
        if (!sounds(snapshot, hit.slice)) continue;
        const auto position = static_cast<std::size_t>(hit.slice);
        const Slice& slice = snapshot.slices[position];
        auto& material = materials[position];
        if (!material) material = materialOf(snapshot, slice);
        if (!*material) continue;  // it covers no frames
        auto& panner = panners[position];
        if (!panner) panner = connectPanner(context, slice);
        placed.push_back(playSliceOffline(context, snapshot, **material, hit.slice, hit.time, panner));
    }
    for (const PlacedHit& hit : placed) startHit(hit);
    const auto rendered = context.startRendering();
    const float* mono = rendered->getChannelData(0);
    return {mono, mono + rendered->length()};
}

}  // namespace norv
