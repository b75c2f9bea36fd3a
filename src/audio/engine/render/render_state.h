#pragma once
// The render side of a context: applies control commands at the start of
// each quantum, activates scheduled sources, runs the nodes reachable from
// sounding sources in graph order, and hands back what it is done with.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/engine/nodes/node_renderer.h"
#include "audio/engine/render/spsc_queue.h"
#include "audio/engine/render/wake_signal.h"

namespace norv::engine {

class RenderState;

// A control message. Everything it carries is allocated on the control side;
// after apply() it travels back and is destroyed on the control thread, so
// anything swapped into it is freed there too.
class Command {
public:
    virtual ~Command() = default;
    virtual void apply(RenderState& state) = 0;
};

template <class F>
class FunctionCommand final : public Command {
public:
    explicit FunctionCommand(F f) : f_(std::move(f)) {}
    void apply(RenderState& state) override { f_(state); }

private:
    F f_;
};

// Something the control side owns that the render side may still reference
// until a graph change has been applied.
class Retirable {
public:
    virtual ~Retirable() = default;
};

// The graph as the render thread walks it: nodes in processing order (every
// node after its inputs), connections as index lists. Built on the control
// thread for every change.
struct Topology {
    std::vector<NodeRenderer*> order;
    std::vector<std::uint32_t> inputsBegin, inputs;    // inputs of node i: inputs[inputsBegin[i] .. inputsBegin[i+1])
    std::vector<std::uint32_t> outputsBegin, outputs;  // likewise
    std::vector<std::uint32_t> outputSlots;            // per output: its place among the target's inputs
    std::vector<std::uint32_t> selfRunning;            // nodes that may run without input and feed something
    std::vector<std::uint8_t> idle;                    // nodes that must not run now (capture not connected onward)
    std::vector<std::uint8_t> oneConsumer;             // nodes connected to exactly one other
    std::uint32_t destination = 0;
    // Render-side scratch, sized with the graph.
    std::vector<std::uint64_t> mark;
    std::vector<std::uint32_t> activeInputs;  // per marked node: how many of its inputs are marked
    std::vector<std::uint32_t> firstActive, lastActive;  // per marked node: the places of the first and last of them
    std::vector<std::uint64_t> work;  // a bit per node in processing order: marked this quantum
    std::vector<std::uint32_t> stack;
    // Nodes removed by this change, freed with the topology it replaces.
    std::vector<std::unique_ptr<Retirable>> retired;
};

struct ReturnItem {
    enum class Kind : std::uint8_t { Done, Ended, CaptureBlock };
    Kind kind = Kind::Done;
    Command* command = nullptr;   // Done
    NodeRenderer* node = nullptr;  // Ended, CaptureBlock
    void* block = nullptr;         // CaptureBlock
    double time = 0;               // CaptureBlock: playback time
};

class RenderState {
public:
    RenderState(double sampleRate, std::unique_ptr<Topology> initial, std::size_t queueCapacity = 1 << 14);

    double sampleRate() const { return sampleRate_; }
    std::int64_t frame() const { return frame_; }
    // Frames rendered so far, readable from any thread; while dozing, where
    // the system clock has brought the clock since.
    std::int64_t publishedFrame() const;

    // Renders one quantum and returns the destination's output.
    const AudioBus& renderQuantum();
    // Applies queued commands (also used by the offline context before rendering).
    void applyCommands();

    // Control-to-render and render-to-control queues.
    SpscQueue<Command*>& commands() { return commands_; }
    SpscQueue<ReturnItem>& returns() { return returns_; }

    // Called by commands on the render thread.
    void scheduleSource(ScheduledSourceRenderer* source);
    void installTopology(std::unique_ptr<Topology>& incoming);
    bool post(const ReturnItem& item) {
        wakeWanted_ = true;
        return returns_.push(item);
    }
    // Raised after each quantum that handed something back or asked for the
    // control side (wakeControlSide). Set before rendering starts.
    void setReturnSignal(WakeSignal* signal) { returnSignal_ = signal; }
    void wakeControlSide() { wakeWanted_ = true; }

    // Dozing: a device that plays nowhere may stop rendering while nothing
    // sounds, nothing is scheduled and no command waits. The clock then runs
    // on the system clock, so a time read
    // meanwhile, and a start placed at it, fall where steady rendering would
    // have put them. Made possible once, from the control side, before
    // rendering starts.
    void enableDozing();
    // Render thread, after a quantum: starts dozing when nothing would be
    // heard, and gives the descriptor that becomes readable when the control
    // side sends a command (-1, and no doze, otherwise).
    int startDozing();
    // Render thread, before rendering again: the clock moves on to where
    // the system clock has brought it. Nothing when not dozing.
    void stopDozing();
    // Control side, after it sent a command: wakes a dozing renderer.
    void ringIfDozing();

private:
    void activatePending(std::int64_t frameEnd);
    void unlinkPending(ScheduledSourceRenderer* s);
    void linkActive(ScheduledSourceRenderer* s);
    void unlinkActive(ScheduledSourceRenderer* s);
    void mark(std::uint32_t index);
    void markFrom(std::uint32_t index);
    const AudioBus* gatherInput(std::uint32_t index);
    void retireEndedSources();
    bool silentAndIdle() const;
    std::int64_t dozedFrame() const;

    double sampleRate_;
    std::int64_t frame_ = 0;
    std::atomic<std::int64_t> published_{0};
    std::uint64_t epoch_ = 0;
    bool positionsStale_ = true;
    std::unique_ptr<Topology> topology_;
    ScheduledSourceRenderer* pendingHead_ = nullptr;
    ScheduledSourceRenderer* pendingTail_ = nullptr;
    ScheduledSourceRenderer* activeHead_ = nullptr;
    SpscQueue<Command*> commands_;
    SpscQueue<ReturnItem> returns_;
    WakeSignal* returnSignal_ = nullptr;
    bool wakeWanted_ = false;
    std::unique_ptr<WakeSignal> dozeBell_;
    std::atomic<bool> dozing_{false};
    std::atomic<std::int64_t> dozeOriginNanos_{0};  // when frame 0 would have been, dozing from then on
    // The mix of a node's inputs, used by that node's process() alone: nodes
    // run one after another, so one bus serves them all.
    AudioBus mixScratch_;
};

}  // namespace norv::engine
