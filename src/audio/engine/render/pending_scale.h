#pragma once
// A quantum of input × gains, frame by frame, not yet computed: what a gain
// with one consumer leaves unwritten. Added straight into the consumer's
// input mix it saves writing the product and reading it back, and gains on a
// straight line need not be stored either; the arithmetic is the same, so is
// every sample.
#include "audio/engine/render/audio_bus.h"

namespace norv::engine {

struct PendingScale {
    enum class Gains { PerFrame, Constant, Line };

    const AudioBus* input = nullptr;
    float* gains = nullptr;  // PerFrame: one per frame; Constant: gains[0]; Line: room to fill
    Gains kind = Gains::Constant;
    double first = 0, step = 0;  // Line: frame k is lineAt(first, step, k)

    // out = input × gains, with the input's channels.
    void writeTo(AudioBus& out);
    // mix += input × gains, for a mix with the input's channel count.
    void addTo(AudioBus& mix);

private:
    // Writes a line out as per-frame gains.
    void fillLine();
};

}  // namespace norv::engine
