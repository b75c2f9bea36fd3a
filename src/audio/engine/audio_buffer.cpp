#include "audio/engine/audio_buffer.h"

namespace norv::engine {

AudioBuffer::AudioBuffer(std::size_t numberOfChannels, std::size_t length, double sampleRate)
    : length_(length), sampleRate_(sampleRate) {
    if (numberOfChannels == 0) throw std::invalid_argument("AudioBuffer needs at least one channel");
    if (length == 0) throw std::invalid_argument("AudioBuffer needs at least one frame");
    if (!(sampleRate > 0)) throw std::invalid_argument("AudioBuffer needs a positive sample rate");
    channels_.assign(numberOfChannels, std::vector<float, HugePageAllocator<float>>(length, 0.0f));
}

}  // namespace norv::engine
