#pragma once
// The context's final node: what reaches it is the context's output, mixed
// to its channel count with the speaker rules.
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/node_renderer.h"

namespace norv::engine {

class DestinationRenderer final : public NodeRenderer {
public:
    explicit DestinationRenderer(int channels) : NodeRenderer(channels, ChannelCountMode::Explicit) {
        output().setChannels(channels);
    }
    void process(const QuantumInfo& q, const AudioBus* input) override;
};

class AudioDestinationNode final : public AudioNode {
public:
    AudioDestinationNode(std::shared_ptr<ContextCore> core);
    int maxChannelCount() const { return channelCount(); }
};

}  // namespace norv::engine
