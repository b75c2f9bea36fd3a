#pragma once
// Positions its input in the stereo field with the equal-power laws for mono
// and stereo input; the output is always stereo.
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/audio_param.h"
#include "audio/engine/nodes/node_renderer.h"

namespace norv::engine {

class StereoPannerRenderer final : public NodeRenderer {
public:
    explicit StereoPannerRenderer(double sampleRate);
    void process(const QuantumInfo& q, const AudioBus* input) override;

    ParamRenderState pan;

private:
    float values_[kQuantumFrames];
};

class StereoPannerNode final : public AudioNode {
public:
    explicit StereoPannerNode(std::shared_ptr<ContextCore> core);
    AudioParam& pan() { return pan_; }

private:
    StereoPannerRenderer& renderer_;
    AudioParam pan_;
};

}  // namespace norv::engine
