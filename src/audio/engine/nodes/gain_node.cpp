#include "audio/engine/nodes/gain_node.h"

#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/render/quantum_math.h"

namespace norv::engine {

namespace {
constexpr float kLargest = 3.4028235e38f;
}

GainRenderer::GainRenderer(double sampleRate)
    : NodeRenderer(2, ChannelCountMode::Max), gain(1.0f, -kLargest, kLargest, sampleRate) {}

void GainRenderer::process(const QuantumInfo& q, const AudioBus* input) {
    AudioBus& out = output();
    if (!input) {
        out.setChannels(1);
        return out.zero();
    }
    const int channels = input->channels();
    out.setChannels(channels);
    if (gain.compute(q.frame0, values_)) {
        const float g = values_[0];
        for (int c = 0; c < channels; ++c) {
            const float* in = input->channel(c);
            float* o = out.channel(c);
            if (g == 1.0f) {
                std::memcpy(o, in, sizeof(float) * kQuantumFrames);
            } else {
                scaleQuantum(in, o, g);
            }
        }
        return;
    }
    for (int c = 0; c < channels; ++c) multiplyQuantum(input->channel(c), values_, out.channel(c));
}

GainNode::GainNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, std::make_unique<GainRenderer>(core->sampleRate()), 1, 1),
      renderer_(static_cast<GainRenderer&>(*record().renderer)),
      gain_(*core, renderer_.gain, 1.0f, -kLargest, kLargest) {}

}  // namespace norv::engine
