#include "audio/engine/nodes/audio_destination_node.h"

#include <cstring>

#include "audio/engine/render/context_core.h"

namespace norv::engine {

void DestinationRenderer::process(const QuantumInfo&, const AudioBus* input) {
    AudioBus& out = output();
    out.setChannels(channelCount_);
    if (!input) return out.zero();
    for (int c = 0; c < channelCount_; ++c)
        std::memcpy(out.channel(c), input->channel(c), sizeof(float) * kQuantumFrames);
}

AudioDestinationNode::AudioDestinationNode(std::shared_ptr<ContextCore> core)
    : AudioNode(core, &core->destination(), 1, 0) {}

}  // namespace norv::engine
