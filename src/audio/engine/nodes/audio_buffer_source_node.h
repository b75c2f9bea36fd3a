#pragma once
// Plays an AudioBuffer once or looped, at a playback rate, from start(when,
// offset, duration) until stop(when), the buffer's end or the duration.
// A buffer still being filled plays as far as its readable frames go; a
// quantum that would read past them is silent (and counted on the buffer as
// frames missed) while the playhead moves on as if it had played.
#include <functional>
#include <memory>
#include <optional>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_node.h"
#include "audio/engine/nodes/audio_param.h"
#include "audio/engine/nodes/node_renderer.h"

namespace norv::engine {

class BufferSourceRenderer final : public ScheduledSourceRenderer {
public:
    explicit BufferSourceRenderer(double sampleRate);
    void process(const QuantumInfo& q, const AudioBus* input) override;

    ParamRenderState playbackRate;
    std::shared_ptr<AudioBuffer> buffer;
    bool loop = false;
    double loopStart = 0, loopEnd = 0;
    double offset = 0;          // seconds of buffer
    double duration = -1;       // seconds of buffer; negative: unlimited

private:
    // Renders frames [from, to) of the quantum; returns the frame where
    // playback ran out (== to when it did not).
    int render(int from, int to, double step);
    // At rate 1: shows a whole quantum of buffer frames when render() would
    // copy them as they are; false, and nothing done, otherwise.
    bool showWholeQuantum();
    void loopBounds(double& start, double& end) const;
    void wrapIntoLoop(double offsetFrame, double loopStartFrame, double loopEndFrame);
    bool readsUnreadable(int frames, double step) const;
    void skipUnreadable(int from, int to, double step);
    float sampleAt(const float* x, double p, double loopStartFrame, double loopEndFrame, bool looping) const;

    double playhead_ = 0;  // buffer frames
    double elapsed_ = 0;   // buffer frames played
    bool begun_ = false;
    bool enteredLoop_ = false;
};

class AudioBufferSourceNode final : public AudioNode {
public:
    explicit AudioBufferSourceNode(std::shared_ptr<ContextCore> core);

    // A buffer can be set once (InvalidStateError after that); null clears nothing.
    void setBuffer(std::shared_ptr<AudioBuffer> buffer);
    std::shared_ptr<AudioBuffer> buffer() const { return buffer_; }
    AudioParam& playbackRate() { return playbackRate_; }

    void setLoop(bool loop);
    bool loop() const { return loop_; }
    void setLoopStart(double seconds);
    double loopStart() const { return loopStart_; }
    void setLoopEnd(double seconds);
    double loopEnd() const { return loopEnd_; }

    // A `when` in the past means now. RangeError for negative arguments,
    // InvalidStateError for a second start.
    void start(double when = 0, double offset = 0, std::optional<double> duration = std::nullopt);
    // A later call replaces the stop time. InvalidStateError before start.
    void stop(double when = 0);
    // The time of the last stop call, if any.
    std::optional<double> stopTime() const { return stopTime_; }
    // Fired on the control thread (dispatchEvents) once the source has ended.
    void setOnEnded(std::function<void()> callback);

private:
    BufferSourceRenderer& renderer_;
    AudioParam playbackRate_;
    std::shared_ptr<AudioBuffer> buffer_;
    bool loop_ = false;
    double loopStart_ = 0, loopEnd_ = 0;
    bool started_ = false;
    std::optional<double> stopTime_;
};

}  // namespace norv::engine
