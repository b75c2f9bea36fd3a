/*
 * Builds planar buffers and keeps the count of frames that may be read. Whole buffers start with
 * that count at their length; a filling one is set back to 0 before anyone else holds it, then
 * publishReadable raises it as the writer goes.
 */
#include "audio/engine/audio_buffer.h"

namespace norv::engine {

namespace {

void checkShape(std::size_t numberOfChannels, std::size_t length, double sampleRate) {
    if (numberOfChannels == 0) throw std::invalid_argument("AudioBuffer needs at least one channel");
    if (length == 0) throw std::invalid_argument("AudioBuffer needs at least one frame");
    // Written as a negation so that a NaN rate fails too.
    if (!(sampleRate > 0)) throw std::invalid_argument("AudioBuffer needs a positive sample rate");
}

}  // namespace

AudioBuffer::AudioBuffer(std::size_t numberOfChannels, std::size_t length, double sampleRate)
    : length_(length), sampleRate_(sampleRate), readable_(length) {
    checkShape(numberOfChannels, length, sampleRate);
    channels_.assign(numberOfChannels, Channel(length, 0.0f));
}

// length_ reads channels_, not the moved-from parameter, which works because channels_ is declared
// first.
AudioBuffer::AudioBuffer(std::vector<Channel> channels, double sampleRate)
    : channels_(std::move(channels)), length_(channels_.empty() ? 0 : channels_.front().size()),
      sampleRate_(sampleRate), readable_(length_) {
    checkShape(channels_.size(), length_, sampleRate);
    for (const Channel& channel : channels_)
        if (channel.size() != length_) throw std::invalid_argument("AudioBuffer channels differ in length");
}

std::shared_ptr<AudioBuffer> AudioBuffer::adopt(std::vector<Channel> channels, double sampleRate) {
    return std::shared_ptr<AudioBuffer>(new AudioBuffer(std::move(channels), sampleRate));
}

std::shared_ptr<AudioBuffer> AudioBuffer::createFilling(std::size_t numberOfChannels, std::size_t length,
                                                      double sampleRate) {
    // Not zeroed: no frame is read before the writer has published it.
    checkShape(numberOfChannels, length, sampleRate);
    std::vector<Channel> channels;
    for (std::size_t c = 0; c < numberOfChannels; ++c) channels.emplace_back(length);
    auto buffer = adopt(std::move(channels), sampleRate);
    // adopt left every frame readable. Relaxed is enough, as no other thread has the buffer yet.
    buffer->readable_.store(0, std::memory_order_relaxed);
    return buffer;
}

void AudioBuffer::publishReadable(std::size_t frames) {
    if (frames > length_) throw std::invalid_argument("AudioBuffer: more frames published than it holds");
    // With 512 published, 512 again passes and 256 throws.
    if (frames < readable_.load(std::memory_order_relaxed))
        throw std::invalid_argument("AudioBuffer: published frames cannot be taken back");
    // Release pairs with the acquire in readableFrames, so a reader that sees the new count also
    // sees the samples written before it.
    readable_.store(frames, std::memory_order_release);
}

}  // namespace norv::engine
