/*
 * Renders the graph into a buffer on the caller's thread, one quantum at a time. Each turn of the
 * loop in startRendering() runs the suspensions that are due, sends the graph changes they made,
 * renders, copies the frames out and then dispatches events. Since commands apply as they are
 * sent, a change made between two quanta is heard from the next one on.
 */
#include "audio/engine/offline_audio_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/errors.h"

namespace norv::engine {

namespace {
// Called while the base class is being initialized, so bad arguments throw before a context
// exists.
std::size_t checkedChannels(std::size_t channels, std::size_t length, double sampleRate) {
    if (channels == 0 || channels > static_cast<std::size_t>(kMaxChannels))
        throw NotSupportedError("offline context: unsupported channel count");
    if (length == 0) throw NotSupportedError("offline context: length must be at least one frame");
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(sampleRate >= 3000 && sampleRate <= 768000)) throw NotSupportedError("offline context: unsupported rate");
    return channels;
}
}  // namespace

OfflineAudioContext::OfflineAudioContext(std::size_t numberOfChannels, std::size_t length, double sampleRate)
    : BaseAudioContext(sampleRate, static_cast<int>(checkedChannels(numberOfChannels, length, sampleRate))),
      channels_(numberOfChannels), length_(length) {
    // Rendering happens on this thread: nothing needs to wait in a queue.
    core().applyCommandsAsSent();
}

void OfflineAudioContext::suspend(double when, std::function<void()> callback) {
    if (!std::isfinite(when) || when < 0) throw RangeError("suspend: time must be finite and not negative");
    const std::int64_t frame = timeToFrame(when, sampleRate_);
    // With 128-frame quanta, frame 129 becomes (129 + 127) / 128 · 128 = 256, while 128 stays 128.
    const std::int64_t quantum = (frame + kQuantumFrames - 1) / kQuantumFrames * kQuantumFrames;
    // Callbacks for the same quantum are all kept and run in the order they were added.
    suspensions_.emplace(quantum, std::move(callback));
}

std::shared_ptr<AudioBuffer> OfflineAudioContext::startRendering() {
    if (rendered_) throw InvalidStateError("startRendering can be called only once");
    // Set before the loop, so a callback that calls startRendering() again gets the error as well.
    rendered_ = true;
    auto result = AudioBuffer::create(channels_, length_, sampleRate_);
    const int outChannels = static_cast<int>(std::min<std::size_t>(channels_, kMaxChannels));
    RenderState& state = core().renderState();
    core().flush();
    for (std::size_t done = 0; done < length_; done += kQuantumFrames) {
        // Compares with <=, so a suspension added for a time already rendered runs before the next
        // quantum.
        while (!suspensions_.empty() && suspensions_.begin()->first <= static_cast<std::int64_t>(done)) {
            // Taken out of the map before the call, because the callback may itself call
            // suspend().
            auto callback = std::move(suspensions_.begin()->second);
            suspensions_.erase(suspensions_.begin());
            callback();
            core().flush();
        }
        const AudioBus* bus;
        {
            RenderThreadScope rendering;
            bus = &state.renderQuantum();
        }
        // The last quantum may be cut short: for 300 frames the third one copies only 44.
        const std::size_t frames = std::min<std::size_t>(kQuantumFrames, length_ - done);
        for (int c = 0; c < outChannels; ++c)
            std::memcpy(result->getChannelData(static_cast<std::size_t>(c)) + done, bus->channel(c),
                        sizeof(float) * frames);
        // The render takes as long as it takes: nodes that went silent are
        // freed with the context, not by a new graph after every quantum.
        core().dispatchEvents(false);
    }
    return result;
}

}  // namespace norv::engine
