#pragma once
// Planar 32-bit float audio: numberOfChannels channels of length frames each.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audio/engine/huge_page_allocator.h"

namespace norv::engine {

class AudioBuffer {
public:
    using Channel = std::vector<float, HugePageAllocator<float>>;

    // Fails (std::invalid_argument) for 0 channels, 0 frames or a rate <= 0.
    AudioBuffer(std::size_t numberOfChannels, std::size_t length, double sampleRate);

    static std::shared_ptr<AudioBuffer> create(std::size_t numberOfChannels, std::size_t length,
                                               double sampleRate) {
        return std::make_shared<AudioBuffer>(numberOfChannels, length, sampleRate);
    }

    // Takes over filled channels of equal, non-zero length, without copying them.
    // Fails (std::invalid_argument) like the constructor, or for unequal lengths.
    static std::shared_ptr<AudioBuffer> adopt(std::vector<Channel> channels, double sampleRate);

    std::size_t numberOfChannels() const { return channels_.size(); }
    std::size_t length() const { return length_; }
    double sampleRate() const { return sampleRate_; }
    double duration() const { return static_cast<double>(length_) / sampleRate_; }

    float* getChannelData(std::size_t channel) { return channels_.at(channel).data(); }
    const float* getChannelData(std::size_t channel) const { return channels_.at(channel).data(); }

private:
    AudioBuffer(std::vector<Channel> channels, double sampleRate);

    std::vector<Channel> channels_;
    std::size_t length_;
    double sampleRate_;
};

}  // namespace norv::engine
