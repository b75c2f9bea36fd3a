#pragma once
// The control-thread half of a context: the graph as the program built it,
// the command queue into the render state, and the return queue out of it.
// Every graph change is turned into a new processing order here, so the
// render thread never sorts, allocates or frees.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "audio/engine/render/render_state.h"

namespace norv::engine {

// One node as the control side knows it.
class NodeRecord final : public Retirable {
public:
    std::unique_ptr<NodeRenderer> renderer;
    std::vector<NodeRecord*> inputs;
    std::vector<NodeRecord*> outputs;
    std::size_t slot = 0;  // position in the core's record list
    bool handleAlive = true;
    bool isSource = false;
    bool isDestination = false;
    bool started = false;
    bool ended = false;
    bool retired = false;
    std::function<void()> onEnded;
    std::function<void(const ReturnItem&)> onCaptureBlock;
};

class ContextCore {
public:
    ContextCore(double sampleRate, std::unique_ptr<NodeRenderer> destination);
    ~ContextCore();
    ContextCore(const ContextCore&) = delete;
    ContextCore& operator=(const ContextCore&) = delete;

    double sampleRate() const { return render_->sampleRate(); }
    std::int64_t currentFrame() const { return render_->publishedFrame(); }
    double currentTime() const { return static_cast<double>(currentFrame()) / sampleRate(); }
    RenderState& renderState() { return *render_; }
    NodeRecord& destination() { return *destination_; }

    NodeRecord* add(std::unique_ptr<NodeRenderer> renderer, bool isSource);
    void connect(NodeRecord* from, NodeRecord* to);
    // Removes the connection from -> to, or every connection out of `from`
    // when `to` is null. Returns false when there was no such connection.
    bool disconnect(NodeRecord* from, NodeRecord* to);
    // The program no longer holds the node: it lives on while it can still sound.
    void dropHandle(NodeRecord* record);

    template <class F>
    void send(F f) {
        if (appliesAsSent_) return f(*render_);
        post(new FunctionCommand<F>(std::move(f)));
    }
    void post(Command* command);
    // Sends the new processing order if the graph changed since the last one.
    // Nodes dropped that can no longer sound (an ended source, a node nothing
    // feeds) change nothing that is heard: with `forDroppedNodes` false they
    // alone wait for a later change, and are freed with it.
    void flush(bool forDroppedNodes = true);
    // Fires ended and capture callbacks in order and frees what came back,
    // then flushes.
    void dispatchEvents(bool flushForDroppedNodes = true);
    // For a render side that runs on the control thread (the offline
    // context), between quanta: from now on a command is applied as it is
    // sent, as it would have been at the start of the next quantum, without
    // a trip through the queues. Otherwise a sender finding the queue full waits.
    void applyCommandsAsSent();
    // After the context closed nothing renders any more: commands are dropped.
    void close() { closed_ = true; }
    // From now on the returned descriptor becomes readable whenever
    // dispatchEvents() has something to do: the render side handed something
    // back, or the graph changed and waits to be sent. Call before rendering
    // starts.
    int enableWakeSignal();
    WakeSignal* wakeSignal() { return wake_.get(); }

private:
    void pump();
    void handle(const ReturnItem& item);
    void retireIfDone(NodeRecord* record);
    bool reaches(NodeRecord* from, NodeRecord* target) const;
    std::unique_ptr<Topology> buildTopology();
    void markDirty();

    std::vector<std::unique_ptr<NodeRecord>> records_;
    std::vector<std::unique_ptr<Retirable>> toRetire_;
    NodeRecord* destination_ = nullptr;
    std::unique_ptr<RenderState> render_;
    std::deque<ReturnItem> inbox_;
    bool appliesAsSent_ = false;
    std::unique_ptr<WakeSignal> wake_;
    bool dirty_ = false;
    bool droppedSilentNodes_ = false;  // records gone that no sound depends on
    bool closed_ = false;
    bool dispatching_ = false;
};

}  // namespace norv::engine
