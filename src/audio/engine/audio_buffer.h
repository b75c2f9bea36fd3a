#pragma once
// Planar 32-bit float audio: numberOfChannels channels of length frames each.
// A buffer may also be filled while it plays: its frames then become readable
// from the front, as the one thread that writes them publishes them.
#include <atomic>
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

    // A buffer with no frame readable yet (nor zeroed), for one writer to fill
    // from the front and publish (publishReadable) while sources play it.
    static std::shared_ptr<AudioBuffer> createFilling(std::size_t numberOfChannels, std::size_t length,
                                                      double sampleRate);

    // The frames [0, readableFrames()) hold their final values; a whole
    // buffer has all of them. A reader may use them once it has seen the
    // count (acquire), a writer must not touch them after publishing.
    std::size_t readableFrames() const { return readable_.load(std::memory_order_acquire); }
    bool filled() const { return readableFrames() == length_; }
    // The writer's: the first `frames` frames are final (at most the length;
    // never fewer than before).
    void publishReadable(std::size_t frames);

    // Frames a source reached before they were readable and played as
    // silence instead (counted by the render thread, read anywhere).
    std::size_t framesMissed() const { return missed_.load(std::memory_order_relaxed); }
    void noteFramesMissed(std::size_t frames) { missed_.fetch_add(frames, std::memory_order_relaxed); }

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
    std::atomic<std::size_t> readable_;
    std::atomic<std::size_t> missed_{0};
};

}  // namespace norv::engine
