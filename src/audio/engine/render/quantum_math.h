#pragma once
// Whole-quantum arithmetic on channel arrays. The pointers are restrict and
// the length fixed, so the compiler turns the loops into vector instructions;
// unrolled, a vector step costs little more than its arithmetic.
#include "audio/engine/render/render_quantum.h"

namespace norv::engine {

// out = in * gain
inline void scaleQuantum(const float* __restrict in, float* __restrict out, float gain) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) out[i] = in[i] * gain;
}

// out = in * gains, frame by frame
inline void multiplyQuantum(const float* __restrict in, const float* __restrict gains, float* __restrict out) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) out[i] = in[i] * gains[i];
}

// out = kept + added * gain
inline void addScaledQuantum(const float* __restrict kept, const float* __restrict added, float* __restrict out,
                             float gain) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) out[i] = kept[i] + added[i] * gain;
}

// out += in
inline void addQuantum(const float* __restrict in, float* __restrict out) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) out[i] += in[i];
}

// out += in * gain
inline void addTimesQuantum(const float* __restrict in, float* __restrict out, float gain) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) out[i] += in[i] * gain;
}

// out += in * gains, frame by frame
inline void addProductQuantum(const float* __restrict in, const float* __restrict gains, float* __restrict out) {
#pragma GCC unroll 4
    for (int i = 0; i < kQuantumFrames; ++i) out[i] += in[i] * gains[i];
}

}  // namespace norv::engine
