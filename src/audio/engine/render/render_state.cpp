#include "audio/engine/render/render_state.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace norv::engine {

RenderState::RenderState(double sampleRate, std::unique_ptr<Topology> initial, std::size_t queueCapacity)
    : sampleRate_(sampleRate), topology_(std::move(initial)), commands_(queueCapacity),
      returns_(queueCapacity * 2) {
    for (std::size_t i = 0; i < topology_->order.size(); ++i) topology_->order[i]->topoIndex = static_cast<int>(i);
}

namespace {
std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void RenderState::applyCommands() {
    // Leave room in the return queue for the command itself and one event
    // per playing source, so nothing coming back can be dropped.
    while (returns_.freeSlots() > 1024) {
        auto command = commands_.pop();
        if (!command) break;
        (*command)->apply(*this);
        post(ReturnItem{ReturnItem::Kind::Done, *command});
    }
}

void RenderState::installTopology(std::unique_ptr<Topology>& incoming) {
    std::swap(topology_, incoming);
    // The renderers retired by this change go back with the old topology.
    std::swap(topology_->retired, incoming->retired);
    // Positions are assigned once all queued changes are in (many voices
    // scheduled at once arrive as many graphs).
    positionsStale_ = true;
}

void RenderState::scheduleSource(ScheduledSourceRenderer* s) {
    using Phase = ScheduledSourceRenderer::Phase;
    if (s->phase == Phase::Pending) unlinkPending(s);
    if (s->phase == Phase::Playing || s->phase == Phase::Finished) return;
    s->phase = Phase::Pending;
    // Insert by activation frame, searching from the back: sources are mostly
    // scheduled in time order.
    ScheduledSourceRenderer* after = pendingTail_;
    while (after && after->activationFrame() > s->activationFrame()) after = after->prev;
    s->prev = after;
    s->next = after ? after->next : pendingHead_;
    if (s->next) s->next->prev = s; else pendingTail_ = s;
    if (after) after->next = s; else pendingHead_ = s;
}

void RenderState::unlinkPending(ScheduledSourceRenderer* s) {
    if (s->prev) s->prev->next = s->next; else pendingHead_ = s->next;
    if (s->next) s->next->prev = s->prev; else pendingTail_ = s->prev;
    s->prev = s->next = nullptr;
}

void RenderState::linkActive(ScheduledSourceRenderer* s) {
    s->phase = ScheduledSourceRenderer::Phase::Playing;
    s->prev = nullptr;
    s->next = activeHead_;
    if (activeHead_) activeHead_->prev = s;
    activeHead_ = s;
}

void RenderState::unlinkActive(ScheduledSourceRenderer* s) {
    if (s->prev) s->prev->next = s->next; else activeHead_ = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
}

void RenderState::activatePending(std::int64_t frameEnd) {
    while (pendingHead_ && pendingHead_->activationFrame() < frameEnd) {
        ScheduledSourceRenderer* s = pendingHead_;
        unlinkPending(s);
        linkActive(s);
    }
}

void RenderState::mark(std::uint32_t index) {
    Topology& t = *topology_;
    t.mark[index] = epoch_;
    t.activeInputs[index] = 0;
    t.firstActive[index] = std::numeric_limits<std::uint32_t>::max();
    t.lastActive[index] = 0;
    t.work[index / 64] |= std::uint64_t{1} << (index % 64);
    t.stack.push_back(index);
}

void RenderState::markFrom(std::uint32_t index) {
    // Every marked node walks its outputs once, so each connection between
    // marked nodes is counted once in its target's activeInputs, and the span
    // of its inputs they take up is known.
    Topology& t = *topology_;
    if (t.mark[index] == epoch_) return;
    mark(index);
    while (!t.stack.empty()) {
        const std::uint32_t node = t.stack.back();
        t.stack.pop_back();
        for (std::uint32_t k = t.outputsBegin[node]; k < t.outputsBegin[node + 1]; ++k) {
            const std::uint32_t next = t.outputs[k];
            if (t.mark[next] != epoch_) mark(next);
            ++t.activeInputs[next];
            t.firstActive[next] = std::min(t.firstActive[next], t.outputSlots[k]);
            t.lastActive[next] = std::max(t.lastActive[next], t.outputSlots[k]);
        }
    }
}

const AudioBus* RenderState::gatherInput(std::uint32_t index) {
    Topology& t = *topology_;
    NodeRenderer* node = t.order[index];
    const std::uint32_t active = t.activeInputs[index];
    if (active == 0) return nullptr;
    // The scans cover the span of marked inputs alone: a node fed by many
    // voices, few of them sounding at once, is not walked whole every quantum.
    const std::uint32_t begin = t.inputsBegin[index] + t.firstActive[index];
    const std::uint32_t end = t.inputsBegin[index] + t.lastActive[index] + 1;
    int largest = 0;
    NodeRenderer* only = nullptr;
    for (std::uint32_t k = begin; k < end; ++k) {
        const std::uint32_t from = t.inputs[k];
        if (t.mark[from] != epoch_) continue;
        only = t.order[from];
        largest = std::max(largest, only->output().channels());
    }
    const int channels = computedChannels(largest, node->channelCount(), node->channelCountMode());
    if (active == 1 && only->output().channels() == channels) return &only->writtenOutput();
    AudioBus* own = t.oneConsumer[index] ? node->inputMix() : nullptr;
    AudioBus& mixed = own ? *own : mixScratch_;
    // Many mono voices into a stereo input: sum them once, then copy the sum.
    const bool monoUpmix = largest == 1 && channels == 2;
    mixed.setChannels(monoUpmix ? 1 : channels);
    mixed.zero();
    for (std::uint32_t k = begin; k < end; ++k) {
        const std::uint32_t from = t.inputs[k];
        if (t.mark[from] != epoch_) continue;
        NodeRenderer* input = t.order[from];
        // An output left unwritten goes into the mix without being written first.
        if (!input->outputUnwritten || !input->addUnwrittenOutput(mixed)) mixInto(input->writtenOutput(), mixed);
    }
    if (monoUpmix) {
        mixed.setChannels(2);
        std::memcpy(mixed.channel(1), mixed.channel(0), sizeof(float) * kQuantumFrames);
    }
    return &mixed;
}

const AudioBus& RenderState::renderQuantum() {
    applyCommands();
    if (positionsStale_) {
        positionsStale_ = false;
        for (std::size_t i = 0; i < topology_->order.size(); ++i) topology_->order[i]->topoIndex = static_cast<int>(i);
    }
    const QuantumInfo q{frame_, sampleRate_, this};
    activatePending(frame_ + kQuantumFrames);

    Topology& t = *topology_;
    ++epoch_;
    for (ScheduledSourceRenderer* s = activeHead_; s; s = s->next) {
        if (s->topoIndex >= 0) {
            markFrom(static_cast<std::uint32_t>(s->topoIndex));
        } else {
            s->process(q, nullptr);  // not connected: only keeps its schedule
        }
    }
    for (std::uint32_t index : t.selfRunning)
        if (t.order[index]->wantsToRun(frame_)) markFrom(index);
    markFrom(t.destination);

    // The marked nodes in processing order, each word cleared for the next quantum.
    for (std::size_t word = 0; word < t.work.size(); ++word) {
        for (std::uint64_t bits = std::exchange(t.work[word], 0); bits != 0; bits &= bits - 1) {
            const auto index = static_cast<std::uint32_t>(word * 64 + static_cast<unsigned>(std::countr_zero(bits)));
            if (t.idle[index]) continue;
            const AudioBus* input = gatherInput(index);
            // Its consumer runs later in this quantum: an input other than the
            // shared mix is still there then.
            if (t.oneConsumer[index] && input != &mixScratch_) {
                t.order[index]->processForOneConsumer(q, input);
            } else {
                t.order[index]->process(q, input);
            }
        }
    }

    retireEndedSources();
    frame_ += kQuantumFrames;
    published_.store(frame_, std::memory_order_release);
    if (wakeWanted_ && returnSignal_) returnSignal_->raise();
    wakeWanted_ = false;
    return t.order[t.destination]->output();
}

void RenderState::retireEndedSources() {
    ScheduledSourceRenderer* s = activeHead_;
    while (s) {
        ScheduledSourceRenderer* next = s->next;
        if (s->ended() && post(ReturnItem{ReturnItem::Kind::Ended, nullptr, s})) {
            unlinkActive(s);
            s->phase = ScheduledSourceRenderer::Phase::Finished;
        }
        s = next;
    }
}

std::int64_t RenderState::publishedFrame() const {
    // The flag first: once it reads false, the frame stored before it fell is seen.
    if (!dozing_.load()) return published_.load(std::memory_order_acquire);
    return std::max(published_.load(std::memory_order_acquire), dozedFrame());
}

void RenderState::enableDozing() {
    if (!dozeBell_) dozeBell_ = std::make_unique<WakeSignal>();
}

bool RenderState::silentAndIdle() const {
    if (activeHead_ || pendingHead_ || !commands_.empty()) return false;
    const Topology& t = *topology_;
    return std::none_of(t.selfRunning.begin(), t.selfRunning.end(),
                        [&](std::uint32_t index) { return t.order[index]->wantsToRun(frame_); });
}

// Whole quanta since the frame the doze began at, by the system clock.
std::int64_t RenderState::dozedFrame() const {
    const double seconds = static_cast<double>(steadyNanos() - dozeOriginNanos_.load()) * 1e-9;
    return static_cast<std::int64_t>(std::floor(seconds * sampleRate_ / kQuantumFrames)) * kQuantumFrames;
}

int RenderState::startDozing() {
    if (!dozeBell_ || !silentAndIdle()) return -1;
    dozeBell_->clear();
    dozeOriginNanos_.store(steadyNanos() - std::llround(static_cast<double>(frame_) * 1e9 / sampleRate_));
    dozing_.store(true);
    // A command sent before the flag rose found no one to ring: look again.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!commands_.empty()) {
        dozing_.store(false);
        return -1;
    }
    return dozeBell_->descriptor();
}

void RenderState::stopDozing() {
    if (!dozing_.load(std::memory_order_relaxed)) return;
    // One quantum ahead of the system clock, as steady rendering runs ahead
    // of it: a time read while this thread woke is never passed back.
    frame_ = std::max(frame_, dozedFrame() + kQuantumFrames);
    published_.store(frame_, std::memory_order_release);
    dozing_.store(false);
}

void RenderState::ringIfDozing() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (dozing_.load()) dozeBell_->raise();
}

}  // namespace norv::engine
