#pragma once
// A quantum of input × gains, frame by frame, not yet computed: what a gain
// with one consumer leaves unwritten. Added straight into the consumer's
// input mix it saves writing the product and reading it back; the
// arithmetic is the same, so is every sample.
#include "audio/engine/render/audio_bus.h"

namespace norv::engine {

struct PendingScale {
    const AudioBus* input = nullptr;
    const float* gains = nullptr;     // one per frame, or gains[0] for every frame when constant
    bool constant = false;

    // out = input × gains, with the input's channels.
    void writeTo(AudioBus& out) const;
    // mix += input × gains, for a mix with the input's channel count.
    void addTo(AudioBus& mix) const;
};

}  // namespace norv::engine
