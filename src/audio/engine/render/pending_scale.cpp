/*
 * Works out a postponed product of input and gains. One path stores it in a bus, the other sums it
 * straight into a mix; both choose their loop by the kind of gains. A line without a direct loop
 * is first expanded into per-frame gains.
 */
#include "audio/engine/render/pending_scale.h"

#include <cstring>

#include "audio/engine/render/quantum_math.h"

namespace norv::engine {

// Overwrites gains and changes kind, so a later call reads the stored values instead of computing
// the line again.
void PendingScale::fillLine() {
    fillLineQuantum(gains, first, step);
    kind = Gains::PerFrame;
}

void PendingScale::writeTo(AudioBus& out) {
    if (kind == Gains::Line) fillLine();
    const int channels = input->channels();
    out.setChannels(channels);
    for (int c = 0; c < channels; ++c) {
        const float* in = input->channel(c);
        float* o = out.channel(c);
        if (kind == Gains::PerFrame) {
            multiplyQuantum(in, gains, o);
        } else if (gains[0] == 1.0f) {
            // Multiplying by 1 changes no sample, so a copy gives the same result.
            std::memcpy(o, in, sizeof(float) * kQuantumFrames);
        } else {
            scaleQuantum(in, o, gains[0]);
        }
    }
}

void PendingScale::addTo(AudioBus& mix) {
    if (kind == Gains::Line) {
        if (mix.channels() == 1) return addLineProductQuantum(input->channel(0), mix.channel(0), first, step);
        if (mix.channels() == 2)
            return addLineProductQuantum(input->channel(0), input->channel(1), mix.channel(0), mix.channel(1), first,
                                         step);
        // Any other channel count stores the line once, then reads it for each channel.
        fillLine();
    }
    for (int c = 0; c < mix.channels(); ++c) {
        const float* in = input->channel(c);
        float* m = mix.channel(c);
        if (kind == Gains::PerFrame) {
            addProductQuantum(in, gains, m);
        } else if (gains[0] == 1.0f) {
            addQuantum(in, m);
        } else {
            addTimesQuantum(in, m, gains[0]);
        }
    }
}

}  // namespace norv::engine
