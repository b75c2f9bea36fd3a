/*
 * Ties the control thread's calls to one ContextCore. The constructor makes the core and its
 * destination, and each node factory hands that same core to the node it makes, so the nodes of a
 * context share one render side. Buffers and decoding do not touch the core.
 */
#include "audio/engine/base_audio_context.h"

#include "audio/engine/render/context_core.h"
#include "audio/engine/decoding/decoder.h"

namespace norv::engine {

// The initialisers depend on the declaration order of the members: destination_ is built from
// core_, so core_ must stay declared before it.
BaseAudioContext::BaseAudioContext(double sampleRate, int destinationChannels)
    : sampleRate_(sampleRate),
      core_(std::make_shared<ContextCore>(sampleRate, std::make_unique<DestinationRenderer>(destinationChannels))),
      destination_(std::make_shared<AudioDestinationNode>(core_)) {}

BaseAudioContext::~BaseAudioContext() = default;

double BaseAudioContext::currentTime() const { return core_->currentTime(); }

std::shared_ptr<AudioBuffer> BaseAudioContext::createBuffer(std::size_t channels, std::size_t frames,
                                                            double sampleRate) const {
    // The rate is the buffer's own and may differ from the context's. A bad shape throws
    // std::invalid_argument.
    return AudioBuffer::create(channels, frames, sampleRate);
}

std::shared_ptr<AudioBufferSourceNode> BaseAudioContext::createBufferSource() {
    return std::make_shared<AudioBufferSourceNode>(core_);
}

std::shared_ptr<GainNode> BaseAudioContext::createGain() { return std::make_shared<GainNode>(core_); }

std::shared_ptr<StereoPannerNode> BaseAudioContext::createStereoPanner() {
    return std::make_shared<StereoPannerNode>(core_);
}

std::shared_ptr<ConvolverNode> BaseAudioContext::createConvolver() { return std::make_shared<ConvolverNode>(core_); }

std::shared_ptr<ScriptProcessorNode> BaseAudioContext::createScriptProcessor(std::size_t bufferSize,
                                                                             unsigned inputChannels,
                                                                             unsigned outputChannels) {
    return std::make_shared<ScriptProcessorNode>(core_, bufferSize, inputChannels, outputChannels);
}

std::shared_ptr<AudioBuffer> BaseAudioContext::decodeAudioData(const std::vector<std::uint8_t>& bytes) const {
    // An empty vector arrives at the decoder as size 0, possibly with a null pointer.
    return decodeAudio(bytes.data(), bytes.size(), sampleRate_);
}

// AudioContext overrides this and calls it first, before reporting a device change.
void BaseAudioContext::dispatchEvents() { core_->dispatchEvents(); }

}  // namespace norv::engine
