/*
 * Pairs a renderer that can postpone its multiplication with a node whose AudioParam edits the
 * renderer's gain state.
 */
#pragma once
// Multiplies every channel by the gain parameter, frame by frame.
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/audio_param.h"
#include "audio/engine/nodes/node_renderer.h"
#include "audio/engine/render/pending_scale.h"

namespace norv::engine {

class GainRenderer final : public NodeRenderer {
public:
    explicit GainRenderer(double sampleRate);
    void process(const QuantumInfo& q, const AudioBus* input) override;
    void processForOneConsumer(const QuantumInfo& q, const AudioBus* input) override;
    bool addUnwrittenOutput(AudioBus& mix) override;

    ParamRenderState gain;

private:
    void writeOutput() override;

    PendingScale scale_;
    // Gains computed for the quantum; a member, not a local, because scale_ may still need them
    // after processForOneConsumer() returns.
    float values_[kQuantumFrames];
};

class GainNode final : public AudioNode {
public:
    explicit GainNode(std::shared_ptr<ContextCore> core);
    AudioParam& gain() { return gain_; }

private:
    // Must stay declared before gain_, which is constructed from renderer_.gain.
    GainRenderer& renderer_;
    AudioParam gain_;
};

}  // namespace norv::engine
