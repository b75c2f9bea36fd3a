#pragma once
// The context's final node: what reaches it is the context's output, mixed
// to its channel count with the speaker rules. It keeps the peaks of what it
// gives out for the output meter.
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/node_renderer.h"
#include "audio/engine/render/output_peaks.h"

namespace norv::engine {

class DestinationRenderer final : public NodeRenderer {
public:
    explicit DestinationRenderer(int channels) : NodeRenderer(channels, ChannelCountMode::Explicit) {
        output().setChannels(channels);
    }
    void process(const QuantumInfo& q, const AudioBus* input) override;

    OutputPeaks peaks;
};

class AudioDestinationNode final : public AudioNode {
public:
    AudioDestinationNode(std::shared_ptr<ContextCore> core);
    int maxChannelCount() const { return channelCount(); }

    // The output's peaks since they were last taken (a mono output shows in
    // both channels).
    OutputPeaks& peaks() const;
};

}  // namespace norv::engine
