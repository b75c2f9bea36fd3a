#pragma once
// The output of a node that only scales its input frame by frame (a gain),
// left unwritten for its one consumer: the consumer's input mix adds
// input × gains straight into its sum, instead of the node writing the
// product and the mix reading it back. The arithmetic is the same, so is
// every sample.
#include "audio/engine/render/audio_bus.h"

namespace norv::engine {

struct PendingScale {
    const AudioBus* input = nullptr;  // null: nothing pending
    const float* gains = nullptr;     // one per frame, or gains[0] for every frame when constant
    bool constant = false;

    bool pending() const { return input != nullptr; }
    // out = input × gains, with the input's channels.
    void writeTo(AudioBus& out) const;
    // mix += input × gains, for a mix with the input's channel count.
    void addTo(AudioBus& mix) const;
};

}  // namespace norv::engine
