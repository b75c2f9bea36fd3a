#pragma once
// Convolution with an impulse response of 1, 2 or 4 channels, scaled by the
// standard's normalisation when `normalize` is on (read when the buffer is
// set). Zero added latency; the tail keeps sounding after the input stops.
#include <memory>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/node_renderer.h"
#include "audio/engine/nodes/partitioned_convolver.h"

namespace norv::engine {

// The convolvers for one impulse, prepared on the control thread.
struct ConvolverKernel {
    std::size_t impulseChannels = 0;
    std::size_t impulseLength = 0;
    float scale = 1.0f;
    // 1 channel: the impulse twice (left and right input).
    // 2 channels: h0 for the left, h1 for the right.
    // 4 channels: h0 (L->L), h1 (L->R), h2 (R->L), h3 (R->R).
    std::vector<std::unique_ptr<PartitionedConvolver>> paths;
};

// Normalisation scale of an impulse response: 1 / RMS power (at least
// 0.000125), times the calibration gain 0.00125 · 44100 / rate, halved for
// four channels.
float convolverNormalizationScale(const AudioBuffer& impulse);

class ConvolverRenderer final : public NodeRenderer {
public:
    ConvolverRenderer() : NodeRenderer(2, ChannelCountMode::ClampedMax) {}
    void process(const QuantumInfo& q, const AudioBus* input) override;
    bool canRunWithoutInput() const override { return true; }
    bool wantsToRun(std::int64_t frame0) const override { return kernel && frame0 < tailEnd_; }

    std::unique_ptr<ConvolverKernel> kernel;

private:
    std::int64_t tailEnd_ = 0;
    AudioBus scratch_;
};

class ConvolverNode final : public AudioNode {
public:
    explicit ConvolverNode(std::shared_ptr<ContextCore> core);

    void setNormalize(bool normalize) { normalize_ = normalize; }
    bool normalize() const { return normalize_; }
    // 1, 2 or 4 channels at the context's rate, else NotSupportedError. Null
    // removes the impulse (silent output).
    void setBuffer(std::shared_ptr<AudioBuffer> impulse);
    std::shared_ptr<AudioBuffer> buffer() const { return buffer_; }

private:
    ConvolverRenderer& renderer_;
    std::shared_ptr<AudioBuffer> buffer_;
    bool normalize_ = true;
};

}  // namespace norv::engine
