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
    void processForOneConsumer(const QuantumInfo& q, const AudioBus* input) override;
    bool addUnwrittenOutput(AudioBus& mix) override;
    AudioBus* inputMix() override { return &inputMix_; }

    ParamRenderState pan;

    struct PanGains {
        double left, right;
    };

private:
    void writeOutput() override;
    // cos and sin of the pan angle, kept for the last angle: a steady pan
    // costs no trigonometry per quantum.
    PanGains gainsAt(double angle);

    AudioBus inputMix_;
    const AudioBus* input_ = nullptr;
    bool constant_ = true;
    float values_[kQuantumFrames];
    double lastAngle_ = 0;
    PanGains lastGains_{1, 0};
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
