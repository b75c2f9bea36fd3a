#pragma once
// A mono sample of a steady sine at half scale, of any length: the long
// material of the file-work tests and benchmarks.
#include <cmath>
#include <memory>

#include "audio/engine/audio_buffer.h"

namespace norv::test {

inline std::shared_ptr<engine::AudioBuffer> sineSample(double seconds, double rate) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    auto sample = engine::AudioBuffer::create(1, frames, rate);
    float* data = sample->getChannelData(0);
    for (std::size_t i = 0; i < frames; ++i)
        data[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    return sample;
}

}  // namespace norv::test
