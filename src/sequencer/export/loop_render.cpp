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
// once for all the hits of the slice.
struct SliceMaterial {
    std::shared_ptr<engine::AudioBuffer> buffer;
    double offset, content, loopStart, loopEnd;
};

SliceMaterial ownMaterial(std::shared_ptr<engine::AudioBuffer> buffer) {
    const double length = buffer->duration();
    return SliceMaterial{std::move(buffer), 0, length, 0, length};
}

std::shared_ptr<engine::AudioBuffer> bufferOf(const StretchedFrames& frames, double sampleRate) {
    auto buffer = engine::AudioBuffer::create(frames.size(), frames.front().size(), sampleRate);
    for (std::size_t c = 0; c < frames.size(); ++c)
        std::copy(frames[c].begin(), frames[c].end(), buffer->getChannelData(c));
    return buffer;
}

// By slice position, the material of each slice `hits` play; none for the
// others and for a slice that covers no frames. The stretches are made
// together, on every core.
std::vector<std::optional<SliceMaterial>> materialsOf(const LoopSnapshot& snapshot,
                                                      const std::vector<LoopHit>& hits) {
    std::vector<bool> played(snapshot.slices.size());
    for (const LoopHit& hit : hits) played[static_cast<std::size_t>(hit.slice)] = true;
    std::vector<std::optional<SliceMaterial>> materials(snapshot.slices.size());
    std::vector<std::size_t> stretchedSlices;
    std::vector<StretchRequest> stretches;
    for (std::size_t i = 0; i < snapshot.slices.size(); ++i) {
        if (!played[i]) continue;
        const Slice& slice = snapshot.slices[i];
        if (!slice.reverse && !snapshot.stretch) {
            materials[i] = SliceMaterial{snapshot.sample, slice.start, slice.end - slice.start, slice.start, slice.end};
            continue;
        }
        const std::optional<FrameRange> frames = sliceFramesOf(slice.start, slice.end, *snapshot.sample);
        if (!frames) continue;
        if (snapshot.stretch) {
            stretchedSlices.push_back(i);
            stretches.push_back(loopExportStretch(*frames, *snapshot.stretch, slice.reverse));
        } else {
            materials[i] = ownMaterial(reversedFrames(*snapshot.sample, *frames));
        }
    }
    const auto stretched = stretchedFramesOf(snapshot.sample, stretches);
    for (std::size_t k = 0; k < stretched.size(); ++k)
        materials[stretchedSlices[k]] = ownMaterial(bufferOf(*stretched[k], snapshot.sample->sampleRate()));
    return materials;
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
    std::vector<LoopHit> hits = loopHits(snapshot);
    std::erase_if(hits, [&snapshot](const LoopHit& hit) { return !sounds(snapshot, hit.slice); });
    const std::vector<std::optional<SliceMaterial>> materials = materialsOf(snapshot, hits);
    std::vector<PlacedHit> placed;
    for (const LoopHit& hit : hits) {
        const auto position = static_cast<std::size_t>(hit.slice);
        const std::optional<SliceMaterial>& material = materials[position];
        if (!material) continue;  // it covers no frames
        auto& panner = panners[position];
        if (!panner) panner = connectPanner(context, snapshot.slices[position]);
        placed.push_back(playSliceOffline(context, snapshot, *material, hit.slice, hit.time, panner));
    }
    for (const PlacedHit& hit : placed) startHit(hit);
    const auto rendered = context.startRendering();
    const float* mono = rendered->getChannelData(0);
    return {mono, mono + rendered->length()};
}

}  // namespace norv
