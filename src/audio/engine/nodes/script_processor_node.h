#pragma once
// Capture tap: collects its input in blocks of bufferSize frames and hands
// each block to the control thread (dispatchEvents), in order, none lost.
// It runs only while connected onward; its own output is silence.
#include <functional>
#include <memory>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/node_renderer.h"
#include "audio/engine/render/spsc_queue.h"

namespace norv::engine {

struct AudioProcessingEvent {
    // numberOfInputChannels x bufferSize frames. Valid during the callback;
    // keep the pointer to keep the block.
    std::shared_ptr<AudioBuffer> inputBuffer;
    // Context time at which output of this block would be heard.
    double playbackTime;
};

struct CaptureBlock {
    std::shared_ptr<AudioBuffer> buffer;
    float* channels[kMaxChannels] = {};
};

class ScriptProcessorRenderer final : public NodeRenderer {
public:
    ScriptProcessorRenderer(int inputChannels, int outputChannels, std::size_t bufferSize, std::size_t poolBlocks);
    ~ScriptProcessorRenderer() override;
    void process(const QuantumInfo& q, const AudioBus* input) override;
    bool canRunWithoutInput() const override { return true; }
    bool wantsToRun(std::int64_t) const override { return true; }
    bool needsOutputToRun() const override { return true; }

    // Blocks the control thread gives back after delivering them.
    SpscQueue<CaptureBlock*>& freeBlocks() { return free_; }
    // Control thread, before the node first renders: adds a block to the pool.
    void addBlock(std::unique_ptr<CaptureBlock> block);

private:
    int outputChannels_;
    std::size_t bufferSize_;
    SpscQueue<CaptureBlock*> free_;
    std::vector<std::unique_ptr<CaptureBlock>> pool_;
    CaptureBlock* current_ = nullptr;
    std::size_t filled_ = 0;
};

class ScriptProcessorNode final : public AudioNode {
public:
    // bufferSize: 0 (4096) or a power of two from 256 to 16384; channel counts
    // up to 8, not both 0. IndexSizeError otherwise.
    ScriptProcessorNode(std::shared_ptr<ContextCore> core, std::size_t bufferSize, unsigned inputChannels,
                        unsigned outputChannels);

    std::size_t bufferSize() const { return bufferSize_; }
    void setOnAudioProcess(std::function<void(const AudioProcessingEvent&)> callback);

private:
    ScriptProcessorRenderer& renderer_;
    std::size_t bufferSize_;
    // Shared with the node's record, which outlives this handle while connected.
    std::shared_ptr<std::function<void(const AudioProcessingEvent&)>> callback_;
};

}  // namespace norv::engine
