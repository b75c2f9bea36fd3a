#pragma once
// What the project fuzz target and its seed writer share: the output rate
// loads decode at, the window width new peak caches are built for, and the
// small sample every document-only input is packed with.
#include <cmath>
#include <memory>

#include "audio/engine/audio_buffer.h"

namespace norv::fuzz {

constexpr double kRate = 8000;
constexpr double kWindowWidth = 1280;

// 0.05 s of a falling sine at kRate.
inline std::shared_ptr<engine::AudioBuffer> fuzzSample() {
    constexpr std::size_t kFrames = 400;
    auto sample = engine::AudioBuffer::create(1, kFrames, kRate);
    for (std::size_t i = 0; i < kFrames; ++i)
        sample->getChannelData(0)[i] =
            static_cast<float>(std::sin(0.3 * static_cast<double>(i)) * (1.0 - static_cast<double>(i) / kFrames));
    return sample;
}

}  // namespace norv::fuzz
