#pragma once
// What the real-time and the offline context share: the clock, the
// destination and the node factories. All calls come from one control thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/nodes/audio_destination_node.h"
#include "audio/engine/nodes/convolver_node.h"
#include "audio/engine/nodes/gain_node.h"
#include "audio/engine/nodes/script_processor_node.h"
#include "audio/engine/nodes/stereo_panner_node.h"

namespace norv::engine {

class ContextCore;

class BaseAudioContext {
public:
    virtual ~BaseAudioContext();
    BaseAudioContext(const BaseAudioContext&) = delete;
    BaseAudioContext& operator=(const BaseAudioContext&) = delete;

    double sampleRate() const { return sampleRate_; }
    // Seconds rendered so far; advances in steps of one render quantum.
    double currentTime() const;
    std::shared_ptr<AudioDestinationNode> destination() const { return destination_; }

    std::shared_ptr<AudioBuffer> createBuffer(std::size_t channels, std::size_t frames, double sampleRate) const;
    std::shared_ptr<AudioBufferSourceNode> createBufferSource();
    std::shared_ptr<GainNode> createGain();
    std::shared_ptr<StereoPannerNode> createStereoPanner();
    std::shared_ptr<ConvolverNode> createConvolver();
    std::shared_ptr<ScriptProcessorNode> createScriptProcessor(std::size_t bufferSize = 0, unsigned inputChannels = 2,
                                                               unsigned outputChannels = 2);

    // Decodes a whole file held in memory (format found from the content) into
    // a buffer at this context's rate. Throws DecodeError. Needs only the
    // rate, so a worker thread may call it.
    std::shared_ptr<AudioBuffer> decodeAudioData(const std::vector<std::uint8_t>& bytes) const;

    // Fires ended and capture callbacks and frees what the render side is
    // done with. Call regularly on the control thread.
    virtual void dispatchEvents();

protected:
    BaseAudioContext(double sampleRate, int destinationChannels);
    ContextCore& core() { return *core_; }

    double sampleRate_;
    std::shared_ptr<ContextCore> core_;
    std::shared_ptr<AudioDestinationNode> destination_;
};

}  // namespace norv::engine
