/*
 * Copies the mixed input into the context's output each quantum and raises the peaks a meter
 * reads. A null input gives silence and returns before the peaks are touched. The node adds no
 * renderer of its own: it fronts the core's destination record, and peaks() reaches the renderer
 * through it.
 */
#include "audio/engine/nodes/audio_destination_node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/render/render_state.h"

namespace norv::engine {

namespace {

float peakOf(const float* x) {
    float peak = 0;
    // A NaN sample compares false inside std::max and leaves the peak as it was.
    for (int i = 0; i < kQuantumFrames; ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

}  // namespace

void DestinationRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    AudioBus& out = output();
    out.setChannels(channelCount_);
    if (!input) return out.zero();
    for (int c = 0; c < channelCount_; ++c)
        std::memcpy(out.channel(c), input->channel(c), sizeof(float) * kQuantumFrames);
    // |= does not short-circuit, so the peaks of later channels are still raised after one has
    // reported sound.
    bool startsSounding = false;
    for (int c = 0; c < OutputPeaks::kChannels; ++c)
        startsSounding |= peaks.raise(c, peakOf(out.channel(std::min(c, channelCount_ - 1))));
    // A meter asleep through the silence is woken by the control side.
    if (startsSounding && q.state) q.state->wakeControlSide();
}

AudioDestinationNode::AudioDestinationNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, &core->destination(), 1, 0) {}

OutputPeaks& AudioDestinationNode::peaks() const {
    return static_cast<DestinationRenderer&>(*record().renderer).peaks;
}

}  // namespace norv::engine
