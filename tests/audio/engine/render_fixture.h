#pragma once
// Small helpers for offline renders with exactly known samples.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "audio/engine/offline_audio_context.h"

namespace norv::engine::test {

inline constexpr double kRate = 8000.0;

// A buffer whose frame i holds `value(i)` on every channel.
inline std::shared_ptr<AudioBuffer> makeBuffer(std::size_t channels, std::size_t frames, double rate,
                                               const std::function<float(std::size_t channel, std::size_t frame)>& value) {
    auto buffer = AudioBuffer::create(channels, frames, rate);
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i) buffer->getChannelData(c)[i] = value(c, i);
    return buffer;
}

// Frame i holds i + 1: every sample says where it came from.
inline std::shared_ptr<AudioBuffer> countingBuffer(std::size_t frames, double rate = kRate) {
    return makeBuffer(1, frames, rate, [](std::size_t, std::size_t i) { return static_cast<float>(i + 1); });
}

inline std::shared_ptr<AudioBuffer> constantBuffer(std::size_t frames, float value, double rate = kRate) {
    return makeBuffer(1, frames, rate, [value](std::size_t, std::size_t) { return value; });
}

inline std::vector<float> channelOf(const AudioBuffer& buffer, std::size_t channel = 0) {
    const float* data = buffer.getChannelData(channel);
    return {data, data + buffer.length()};
}

inline double frameTime(double frame, double rate = kRate) { return frame / rate; }

}  // namespace norv::engine::test
