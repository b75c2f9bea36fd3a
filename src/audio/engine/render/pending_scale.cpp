#include "audio/engine/render/pending_scale.h"

#include <cstring>

#include "audio/engine/render/quantum_math.h"

namespace norv::engine {

void PendingScale::writeTo(AudioBus& out) const {
    const int channels = input->channels();
    out.setChannels(channels);
    for (int c = 0; c < channels; ++c) {
        const float* in = input->channel(c);
        float* o = out.channel(c);
        if (!constant) {
            multiplyQuantum(in, gains, o);
        } else if (gains[0] == 1.0f) {
            std::memcpy(o, in, sizeof(float) * kQuantumFrames);
        } else {
            scaleQuantum(in, o, gains[0]);
        }
    }
}

void PendingScale::addTo(AudioBus& mix) const {
    for (int c = 0; c < mix.channels(); ++c) {
        const float* in = input->channel(c);
        float* m = mix.channel(c);
        if (!constant) {
            addProductQuantum(in, gains, m);
        } else if (gains[0] == 1.0f) {
            addQuantum(in, m);
        } else {
            addTimesQuantum(in, m, gains[0]);
        }
    }
}

}  // namespace norv::engine
