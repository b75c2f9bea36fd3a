#pragma once
// Whole-quantum arithmetic on channel arrays. The pointers are restrict and
// the length fixed, so the compiler turns the loops into vector instructions;
// unrolled, a vector step costs little more than its arithmetic.
#include <array>
#include <cstddef>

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

// Frame offsets 0, 1, 2, ... as doubles, read rather than converted.
inline constexpr auto kFrameOffsets = [] {
    std::array<double, kQuantumFrames> offsets{};
    for (int k = 0; k < kQuantumFrames; ++k) offsets[static_cast<std::size_t>(k)] = k;
    return offsets;
}();

// Frame k of a straight line: its first value plus k steps.
inline float lineAt(double first, double step, std::size_t k) {
    return static_cast<float>(first + step * kFrameOffsets[k]);
}

// out[k] = lineAt(first, step, k) for a whole quantum.
inline void fillLineQuantum(float* __restrict out, double first, double step) {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < kQuantumFrames; ++k) out[k] = lineAt(first, step, k);
}

// out += in * lineAt(first, step, k), frame by frame
inline void addLineProductQuantum(const float* __restrict in, float* __restrict out, double first, double step) {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < kQuantumFrames; ++k) out[k] += in[k] * lineAt(first, step, k);
}

// Both channels of a stereo pair, the line computed once per frame.
inline void addLineProductQuantum(const float* __restrict inL, const float* __restrict inR, float* __restrict outL,
                                  float* __restrict outR, double first, double step) {
#pragma GCC unroll 4
    for (std::size_t k = 0; k < kQuantumFrames; ++k) {
        const float g = lineAt(first, step, k);
        outL[k] += inL[k] * g;
        outR[k] += inR[k] * g;
    }
}

}  // namespace norv::engine
