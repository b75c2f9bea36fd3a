/*
 * Keeps the node graph on the control thread and turns it into processing orders for the render
 * side. Edits only change the records and mark the graph dirty; flush() then builds one Topology
 * for all of them and sends it. What the render side hands back goes through pump() into inbox_,
 * and dispatchEvents() handles it in order. A node that can no longer sound leaves the records at
 * once, but is freed only by way of the next Topology, which carries it along.
 */
#include "audio/engine/render/context_core.h"
#include "audio/engine/commands.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/engine/errors.h"

namespace norv::engine {

// The destination's record must be in records_ and destination_ set before the render state is
// made, because buildTopology() reads both.
ContextCore::ContextCore(double sampleRate, std::unique_ptr<NodeRenderer> destinationRenderer) {
    auto record = std::make_unique<NodeRecord>();
    record->isDestination = true;
    record->renderer = std::move(destinationRenderer);
    record->renderer->owner = record.get();
    destination_ = record.get();
    records_.push_back(std::move(record));
    render_ = std::make_unique<RenderState>(sampleRate, buildTopology());
}

ContextCore::~ContextCore() {
    // The render side has stopped; free what is still queued either way.
    while (auto command = render_->commands().pop()) delete *command;
    // Finished commands may still sit in the return queue. Once moved to inbox_, the Done items
    // are the ones that own a command to delete.
    pump();
    for (const ReturnItem& item : inbox_)
        if (item.kind == ReturnItem::Kind::Done) delete item.command;
}

// The returned pointer stays valid while records_ grows or is reordered, since the vector holds
// pointers and not the records themselves.
NodeRecord* ContextCore::add(std::unique_ptr<NodeRenderer> renderer, bool isSource) {
    auto record = std::make_unique<NodeRecord>();
    record->renderer = std::move(renderer);
    record->renderer->owner = record.get();
    record->isSource = isSource;
    record->slot = records_.size();
    NodeRecord* raw = record.get();
    records_.push_back(std::move(record));
    markDirty();
    return raw;
}

// Walks downstream with its own stack; `seen` keeps a node reached by several paths from being
// expanded again. A node reaches itself, so connecting one to itself is refused.
bool ContextCore::reaches(NodeRecord* from, NodeRecord* target) const {
    std::vector<NodeRecord*> stack{from};
    std::vector<NodeRecord*> seen;
    while (!stack.empty()) {
        NodeRecord* node = stack.back();
        stack.pop_back();
        if (node == target) return true;
        if (std::find(seen.begin(), seen.end(), node) != seen.end()) continue;
        seen.push_back(node);
        for (NodeRecord* next : node->outputs) stack.push_back(next);
    }
    return false;
}

void ContextCore::connect(NodeRecord* from, NodeRecord* to) {
    // Two nodes share at most one connection. The single find-and-erase in disconnect() and the
    // slot lookup in buildTopology() depend on that.
    if (std::find(from->outputs.begin(), from->outputs.end(), to) != from->outputs.end()) return;
    // A new edge closes a loop exactly when its end already leads back to its start: with a → b in
    // place, connect(b, a) finds b from a and throws. It is checked before either list changes. On
    // a cycle, buildTopology() would never see the pending counts fall to zero.
    if (reaches(to, from)) throw InvalidAccessError("connection would form a cycle");
    from->outputs.push_back(to);
    to->inputs.push_back(from);
    markDirty();
}

bool ContextCore::disconnect(NodeRecord* from, NodeRecord* to) {
    // Works on a copy, because the loop erases from from->outputs.
    std::vector<NodeRecord*> targets = to ? std::vector<NodeRecord*>{to} : from->outputs;
    bool any = false;
    for (NodeRecord* target : targets) {
        auto out = std::find(from->outputs.begin(), from->outputs.end(), target);
        if (out == from->outputs.end()) continue;
        from->outputs.erase(out);
        target->inputs.erase(std::find(target->inputs.begin(), target->inputs.end(), from));
        any = true;
        markDirty();
        retireIfDone(target);
    }
    return any;
}

void ContextCore::dropHandle(NodeRecord* record) {
    record->handleAlive = false;
    retireIfDone(record);
}

// Retires a record once the program has let go of it and it cannot sound again: a source that
// never started or has ended, any other node without inputs. This spreads downstream: when a
// source ends, a dropped gain node fed by it alone loses its last input and goes too, and the
// destination stops the chain.
void ContextCore::retireIfDone(NodeRecord* record) {
    if (record->retired || record->handleAlive || record->isDestination) return;
    const bool done = record->isSource ? (!record->started || record->ended) : record->inputs.empty();
    if (!done) return;
    record->retired = true;
    std::vector<NodeRecord*> outputs = std::move(record->outputs);
    record->outputs.clear();
    for (NodeRecord* out : outputs) out->inputs.erase(std::find(out->inputs.begin(), out->inputs.end(), record));
    // Swap-remove from the list; the record (and its renderer) is freed once
    // the render side has switched to a graph without it.
    const bool soundsAlone = record->renderer->canRunWithoutInput();
    const std::size_t slot = record->slot;
    std::swap(records_[slot], records_.back());
    // The record moved into the gap must learn its new index. Of five records with slot 1
    // retiring, the one at 4 moves to 1; with a stale slot, its own retirement would take out the
    // wrong record.
    records_[slot]->slot = slot;
    toRetire_.push_back(std::move(records_.back()));
    records_.pop_back();
    if (soundsAlone) {
        markDirty();  // it might still have sounded on its own
    } else {
        // Raised only if no earlier change has already asked for a dispatch and none is running.
        if (!dirty_ && !droppedSilentNodes_ && !dispatching_ && wake_) wake_->raise();
        droppedSilentNodes_ = true;
    }
    // Comes last, since each call may reorder records_ and so outdate `slot`.
    for (NodeRecord* out : outputs) retireIfDone(out);
}

int ContextCore::enableWakeSignal() {
    if (!wake_) {
        wake_ = std::make_unique<WakeSignal>();
        render_->setReturnSignal(wake_.get());
    }
    return wake_->descriptor();
}

// A change made while events are dispatched is sent at the end of that
// dispatch; any other waits for the next one, which it asks for.
void ContextCore::markDirty() {
    // Only the first change raises the signal: dirty_ stays set until flush(), so ten connections
    // in a row ask once.
    if (!dirty_ && !dispatching_ && wake_) wake_->raise();
    dirty_ = true;
}

// The first pass finds the order, the second writes the connections as positions in it, flattened
// into one array per direction. Node k's inputs run from inputsBegin[k] up to inputsBegin[k + 1].
std::unique_ptr<Topology> ContextCore::buildTopology() {
    // Every graph change builds one, a key press at least one: each list is
    // sized once, before it is filled, so a build costs one allocation a list.
    auto t = std::make_unique<Topology>();
    const std::size_t n = records_.size();
    // Kahn's algorithm over the records, in slot order for stable results.
    std::vector<std::uint32_t> pending(n), position(n);
    // Serves as both queue and result: the loop below reads it by index while it grows, and at the
    // end it lists the nodes in processing order.
    std::vector<std::uint32_t> ready;
    ready.reserve(n);
    std::size_t connections = 0;
    for (std::size_t i = 0; i < n; ++i) {
        records_[i]->slot = i;
        pending[i] = static_cast<std::uint32_t>(records_[i]->inputs.size());
        connections += pending[i];
        if (pending[i] == 0) ready.push_back(static_cast<std::uint32_t>(i));
    }
    t->order.reserve(n);
    for (std::size_t k = 0; k < ready.size(); ++k) {
        const std::uint32_t i = ready[k];
        position[i] = static_cast<std::uint32_t>(t->order.size());
        t->order.push_back(records_[i]->renderer.get());
        for (NodeRecord* out : records_[i]->outputs)
            if (--pending[out->slot] == 0) ready.push_back(static_cast<std::uint32_t>(out->slot));
    }
    t->inputsBegin.reserve(n + 1);
    t->outputsBegin.reserve(n + 1);
    t->inputs.reserve(connections);
    t->outputs.reserve(connections);
    t->outputSlots.reserve(connections);
    t->selfRunning.reserve(n);
    t->idle.reserve(n);
    t->oneConsumer.reserve(n);
    // Needs a pass of its own, as a node's outputs come later in the order and have no position
    // until the first pass is done.
    for (std::uint32_t i : ready) {
        const NodeRecord& r = *records_[i];
        // For A → C and B → C in the order A, B, C, inputsBegin ends up as 0, 0, 0, 2 and inputs
        // as 0, 1.
        t->inputsBegin.push_back(static_cast<std::uint32_t>(t->inputs.size()));
        for (NodeRecord* in : r.inputs) t->inputs.push_back(position[in->slot]);
        t->outputsBegin.push_back(static_cast<std::uint32_t>(t->outputs.size()));
        for (NodeRecord* out : r.outputs) {
            t->outputs.push_back(position[out->slot]);
            // Tells which of the consumer's inputs this connection is: B in that example gets 1.
            const auto place = std::find(out->inputs.begin(), out->inputs.end(), &r) - out->inputs.begin();
            t->outputSlots.push_back(static_cast<std::uint32_t>(place));
        }
        if (r.renderer->canRunWithoutInput() && !r.outputs.empty()) t->selfRunning.push_back(position[i]);
        t->idle.push_back(r.renderer->needsOutputToRun() && r.outputs.empty() ? 1 : 0);
        t->oneConsumer.push_back(r.outputs.size() == 1 ? 1 : 0);
    }
    // One closing entry, so the last node's range has an end like the others.
    t->inputsBegin.push_back(static_cast<std::uint32_t>(t->inputs.size()));
    t->outputsBegin.push_back(static_cast<std::uint32_t>(t->outputs.size()));
    t->destination = position[destination_->slot];
    t->mark.assign(n, 0);
    t->activeInputs.assign(n, 0);
    t->firstActive.assign(n, 0);
    t->lastActive.assign(n, 0);
    // Rounds up to whole groups of 64: 65 nodes need two words.
    t->work.assign((n + 63) / 64, 0);
    t->stack.reserve(n);
    t->retired = std::move(toRetire_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    toRetire_.clear();
    return t;
}

void ContextCore::flush(bool forDroppedNodes) {
    if (!dirty_ && !(forDroppedNodes && droppedSilentNodes_)) return;
    dirty_ = false;
    // Both flags go down together, as the new Topology takes along the retired records of either
    // kind.
    droppedSilentNodes_ = false;
    commands::installTopology(*this, buildTopology());
}

// Takes ownership of the command, also when the context is closed and it is deleted unsent.
void ContextCore::post(Command* command) {
    if (closed_) {
        delete command;
        return;
    }
    // A full queue is waited out. Pumping meanwhile makes room in the return queue without running
    // any handler from inside a send.
    while (!render_->commands().push(command)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pump();
    }
    render_->ringIfDozing();
}

void ContextCore::applyCommandsAsSent() {
    render_->applyCommands();  // what was sent before, in order
    appliesAsSent_ = true;
}

void ContextCore::pump() {
    while (auto item = render_->returns().pop()) inbox_.push_back(*item);
}

void ContextCore::dispatchEvents(bool flushForDroppedNodes) {
    // Cleared first, also when called from a handler of the dispatch under
    // way (which takes what came in): a nested event loop then does not see
    // the signal forever raised.
    if (wake_) wake_->clear();
    if (dispatching_) return;
    dispatching_ = true;
    pump();
    while (!inbox_.empty()) {
        const ReturnItem item = inbox_.front();
        inbox_.pop_front();
        handle(item);
        // Refilled only when empty, so items that arrive during a handler are still taken in this
        // dispatch, after the older ones.
        if (inbox_.empty()) pump();
    }
    dispatching_ = false;
    flush(flushForDroppedNodes);
}

void ContextCore::handle(const ReturnItem& item) {
    switch (item.kind) {
    case ReturnItem::Kind::Done:
        delete item.command;
        break;
    case ReturnItem::Kind::Ended: {
        NodeRecord* record = item.node->owner;
        // Set before the callback: if that drops the node's handle, dropHandle() can retire the
        // record right there, and the retireIfDone() below returns early.
        record->ended = true;
        if (record->onEnded) {
            // Fires once; letting go of it also frees what it holds (often the node itself).
            auto callback = std::move(record->onEnded);
            record->onEnded = nullptr;
            callback();
        }
        retireIfDone(record);
        break;
    }
    case ReturnItem::Kind::CaptureBlock: {
        NodeRecord* record = item.node->owner;
        if (record->onCaptureBlock) record->onCaptureBlock(item);
        break;
    }
    }
}

}  // namespace norv::engine
