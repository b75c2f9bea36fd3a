#pragma once
// The render half of a node: lives on the render thread once registered,
// made and destroyed on the control thread.
#include <cstdint>

#include "audio/engine/render/audio_bus.h"

namespace norv::engine {

class RenderState;
class NodeRecord;

struct QuantumInfo {
    std::int64_t frame0;  // first frame of the quantum being rendered
    double sampleRate;
    RenderState* state;
};

class NodeRenderer {
public:
    NodeRenderer(int channelCount, ChannelCountMode mode) : channelCount_(channelCount), mode_(mode) {}
    virtual ~NodeRenderer() = default;
    NodeRenderer(const NodeRenderer&) = delete;
    NodeRenderer& operator=(const NodeRenderer&) = delete;

    // Renders one quantum into output(). `input` is null when no connection
    // into the node carries sound this quantum.
    virtual void process(const QuantumInfo& q, const AudioBus* input) = 0;
    // For a node with one consumer, whose `input` outlives the quantum's
    // rendering: like process(), but the node may leave output() unwritten
    // (its channel count set, outputUnwritten raised) for the consumer's
    // input mix to take with addUnwrittenOutput().
    virtual void processForOneConsumer(const QuantumInfo& q, const AudioBus* input) { process(q, input); }
    // Adds the unwritten output into `mix` and returns true, or returns false
    // when it cannot for a mix of that many channels (then writtenOutput()).
    virtual bool addUnwrittenOutput(AudioBus& /*mix*/) { return false; }
    // Where a node that leaves its output unwritten wants its inputs mixed,
    // so the mix is still there when its consumer takes the output (null:
    // the render state's shared mix, good only while the node runs).
    virtual AudioBus* inputMix() { return nullptr; }

    // True for nodes that must run without active input while connected
    // onward (capture, reverb tails).
    virtual bool wantsToRun(std::int64_t /*frame0*/) const { return false; }
    virtual bool canRunWithoutInput() const { return false; }
    // True for nodes that do nothing useful unless connected onward (capture).
    virtual bool needsOutputToRun() const { return false; }

    int channelCount() const { return channelCount_; }
    ChannelCountMode channelCountMode() const { return mode_; }
    AudioBus& output() { return output_; }
    // The output, written first if it was left unwritten.
    const AudioBus& writtenOutput() {
        if (outputUnwritten) {
            writeOutput();
            outputUnwritten = false;
        }
        return output_;
    }
    bool outputUnwritten = false;

    // Render-side position in the current graph order (-1: not in it).
    int topoIndex = -1;
    // Control-side record this renderer belongs to (set once, read on the control thread).
    NodeRecord* owner = nullptr;

protected:
    // Writes the output processForOneConsumer() left unwritten.
    virtual void writeOutput() {}

    int channelCount_;
    ChannelCountMode mode_;

private:
    AudioBus output_;
};

// Sources with start/stop scheduling. The render state keeps them in an
// intrusive list of pending starts (by frame) and a list of playing sources,
// so sources that are not playing cost nothing per quantum.
class ScheduledSourceRenderer : public NodeRenderer {
public:
    enum class Phase { Idle, Pending, Playing, Finished };

    ScheduledSourceRenderer() : NodeRenderer(1, ChannelCountMode::Max) {}

    // Frame at which the render state must look at this source next.
    std::int64_t activationFrame() const { return stopFrame < startFrame ? stopFrame : startFrame; }
    // Set by process() when the source produced its last frame.
    bool ended() const { return ended_; }

    std::int64_t startFrame = 0;
    std::int64_t stopFrame = kNeverFrame;
    Phase phase = Phase::Idle;
    ScheduledSourceRenderer* prev = nullptr;
    ScheduledSourceRenderer* next = nullptr;

protected:
    bool ended_ = false;
};

}  // namespace norv::engine
