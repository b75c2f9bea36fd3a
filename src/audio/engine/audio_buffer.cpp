#include "audio/engine/audio_buffer.h"

namespace norv::engine {

namespace {

void checkShape(std::size_t numberOfChannels, std::size_t length, double sampleRate) {
    if (numberOfChannels == 0) throw std::invalid_argument("AudioBuffer needs at least one channel");
    if (length == 0) throw std::invalid_argument("AudioBuffer needs at least one frame");
    if (!(sampleRate > 0)) throw std::invalid_argument("AudioBuffer needs a positive sample rate");
}

}  // namespace

AudioBuffer::AudioBuffer(std::size_t numberOfChannels, std::size_t length, double sampleRate)
    : length_(length), sampleRate_(sampleRate) {
    checkShape(numberOfChannels, length, sampleRate);
    channels_.assign(numberOfChannels, Channel(length, 0.0f));
}

AudioBuffer::AudioBuffer(std::vector<Channel> channels, double sampleRate)
    : channels_(std::move(channels)), length_(channels_.empty() ? 0 : channels_.front().size()),
      sampleRate_(sampleRate) {
    checkShape(channels_.size(), length_, sampleRate);
    for (const Channel& channel : channels_)
        if (channel.size() != length_) throw std::invalid_argument("AudioBuffer channels differ in length");
}

std::shared_ptr<AudioBuffer> AudioBuffer::adopt(std::vector<Channel> channels, double sampleRate) {
    return std::shared_ptr<AudioBuffer>(new AudioBuffer(std::move(channels), sampleRate));
}

}  // namespace norv::engine
