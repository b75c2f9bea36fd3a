#pragma once
// The render half of a node: lives on the render thread once registered,
// made and destroyed on the control thread.
#include <cstdint>

#include "audio/engine/render/audio_bus.h"
#include "audio/engine/render/pending_scale.h"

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
    // rendering: like process(), but a node that only scales its input may
    // leave output() unwritten and describe it in `pending` instead.
    virtual void processForOneConsumer(const QuantumInfo& q, const AudioBus* input) { process(q, input); }

    // True for nodes that must run without active input while connected
    // onward (capture, reverb tails).
    virtual bool wantsToRun(std::int64_t /*frame0*/) const { return false; }
    virtual bool canRunWithoutInput() const { return false; }
    // True for nodes that do nothing useful unless connected onward (capture).
    virtual bool needsOutputToRun() const { return false; }

    int channelCount() const { return channelCount_; }
    ChannelCountMode channelCountMode() const { return mode_; }
    AudioBus& output() { return output_; }
    // The output, with what is pending written into it.
    const AudioBus& writtenOutput() {
        if (pending.pending()) {
            pending.writeTo(output_);
            pending = {};
        }
        return output_;
    }

    // What output() still lacks this quantum (see PendingScale).
    PendingScale pending;

    // Render-side position in the current graph order (-1: not in it).
    int topoIndex = -1;
    // Control-side record this renderer belongs to (set once, read on the control thread).
    NodeRecord* owner = nullptr;

protected:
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
