/*
 * Adds one quantum of a bus into another, with gains chosen by the pair of channel counts. It
 * accumulates and never clears, so the destination must already hold zeros or earlier sources.
 * Source samples are read through the const channel(), which honours show(), while sums go to the
 * destination's own storage.
 */
#include "audio/engine/render/audio_bus.h"

#include <algorithm>

namespace norv::engine {
namespace {

// 1/√2: a signal sent to two channels at this gain keeps its total power, 0.5 + 0.5.
constexpr float kSqrtHalf = 0.70710678118654752f;

// __restrict promises that the two do not overlap, so a bus must not be mixed into itself.
void add(const float* __restrict in, float* __restrict out) {
    for (int i = 0; i < kQuantumFrames; ++i) out[i] += in[i];
}

void add(const float* __restrict in, float* __restrict out, float gain) {
    for (int i = 0; i < kQuantumFrames; ++i) out[i] += gain * in[i];
}

// 3 into 5 adds channels 0 to 2 and leaves 3 and 4 as they were; 5 into 3 drops the last two.
void mixDiscrete(const AudioBus& source, AudioBus& destination) {
    const int n = std::min(source.channels(), destination.channels());
    for (int c = 0; c < n; ++c) add(source.channel(c), destination.channel(c));
}

}  // namespace

void mixInto(const AudioBus& s, AudioBus& d) {
    const int from = s.channels();
    const int to = d.channels();
    if (from == to) return mixDiscrete(s, d);
    if (from == 1 && to == 2) {
        add(s.channel(0), d.channel(0));
        add(s.channel(0), d.channel(1));
    } else if (from == 1 && to == 4) {
        add(s.channel(0), d.channel(0));
        add(s.channel(0), d.channel(1));
    } else if (from == 1 && to == 6) {
        // Six channels are ordered left, right, centre, low frequency, surround left, surround
        // right; mono goes to the centre alone.
        add(s.channel(0), d.channel(2));
    } else if (from == 2 && to == 1) {
        // Halving keeps two full-scale channels at 1.0 when summed.
        add(s.channel(0), d.channel(0), 0.5f);
        add(s.channel(1), d.channel(0), 0.5f);
    } else if (from == 4 && to == 1) {
        for (int c = 0; c < 4; ++c) add(s.channel(c), d.channel(0), 0.25f);
    } else if (from == 4 && to == 2) {
        // Four channels are left, right, surround left, surround right, so 0 and 2 form the left
        // side.
        add(s.channel(0), d.channel(0), 0.5f);
        add(s.channel(2), d.channel(0), 0.5f);
        add(s.channel(1), d.channel(1), 0.5f);
        add(s.channel(3), d.channel(1), 0.5f);
    } else if (from == 6 && to == 1) {
        // Channel 3, the low frequencies, is left out of the mixes down from six. Nothing is
        // clamped: six full-scale channels give 1.414 + 1 + 1 = 3.414.
        add(s.channel(0), d.channel(0), kSqrtHalf);
        add(s.channel(1), d.channel(0), kSqrtHalf);
        add(s.channel(2), d.channel(0));
        add(s.channel(4), d.channel(0), 0.5f);
        add(s.channel(5), d.channel(0), 0.5f);
    } else if (from == 6 && to == 2) {
        add(s.channel(0), d.channel(0));
        add(s.channel(2), d.channel(0), kSqrtHalf);
        add(s.channel(4), d.channel(0), kSqrtHalf);
        add(s.channel(1), d.channel(1));
        add(s.channel(2), d.channel(1), kSqrtHalf);
        add(s.channel(5), d.channel(1), kSqrtHalf);
    } else if (from == 6 && to == 4) {
        add(s.channel(0), d.channel(0));
        add(s.channel(2), d.channel(0), kSqrtHalf);
        add(s.channel(1), d.channel(1));
        add(s.channel(2), d.channel(1), kSqrtHalf);
        add(s.channel(4), d.channel(2));
        add(s.channel(5), d.channel(3));
    } else if (from == 2 && to == 6) {
        add(s.channel(0), d.channel(0));
        add(s.channel(1), d.channel(1));
    } else if (from == 4 && to == 6) {
        add(s.channel(0), d.channel(0));
        add(s.channel(1), d.channel(1));
        add(s.channel(2), d.channel(4));
        add(s.channel(3), d.channel(5));
    } else {
        // Stereo into four also lands here: the front pair is filled and the surrounds get
        // nothing.
        mixDiscrete(s, d);
    }
}

}  // namespace norv::engine
