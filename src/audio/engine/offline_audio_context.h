#pragma once
// Renders the graph on the calling thread, as fast as it can, into a buffer
// of `length` frames. Same node semantics as the real-time context.
#include <functional>
#include <map>

#include "audio/engine/base_audio_context.h"

namespace norv::engine {

class OfflineAudioContext final : public BaseAudioContext {
public:
    // NotSupportedError for 0 channels (or more than 8), 0 frames or a rate
    // outside 3000..768000 Hz.
    OfflineAudioContext(std::size_t numberOfChannels, std::size_t length, double sampleRate);

    std::size_t length() const { return length_; }

    // Renders everything; callable once (InvalidStateError after that).
    // Ended and capture callbacks fire between quanta on this thread.
    std::shared_ptr<AudioBuffer> startRendering();

    // Pauses rendering when it reaches `when` (rounded up to a quantum) and
    // calls `callback` there, so the graph can be changed mid-render.
    void suspend(double when, std::function<void()> callback);

private:
    std::size_t channels_;
    std::size_t length_;
    bool rendered_ = false;
    std::multimap<std::int64_t, std::function<void()>> suspensions_;
};

}  // namespace norv::engine
