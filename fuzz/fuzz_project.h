#pragma once
// What the project fuzz target and its seed writer share: the output rate
// loads decode at, the window width new peak caches are built for, and the
// small sample every document-only input is packed with.
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/engine/audio_buffer.h"
#include "io/wav_encoder.h"

namespace norv::fuzz {

constexpr double kRate = 8000;
constexpr double kWindowWidth = 1280;

// 0.016 s of a falling sine at kRate: short, so that its peak cache keeps
// documents small.
inline std::shared_ptr<engine::AudioBuffer> fuzzSample() {
    constexpr std::size_t kFrames = 128;
    auto sample = engine::AudioBuffer::create(1, kFrames, kRate);
    for (std::size_t i = 0; i < kFrames; ++i)
        sample->getChannelData(0)[i] =
            static_cast<float>(std::sin(0.3 * static_cast<double>(i)) * (1.0 - static_cast<double>(i) / kFrames));
    return sample;
}

// That sample as the WAV file an archive holds.
inline ByteBuffer fuzzSampleWav() {
    const auto sample = fuzzSample();
    return encodeWavFile(std::span<const float>(sample->getChannelData(0), sample->length()),
                         static_cast<std::uint32_t>(kRate));
}

}  // namespace norv::fuzz
