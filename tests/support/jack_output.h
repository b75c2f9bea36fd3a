#pragma once
// The program's output context opened on the JACK test server under a client
// name of its own, installed as the output of every voice, with a capture
// client recording its two output ports.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "audio/engine/audio_context.h"
#include "support/jack_capture.h"

namespace norv::test {

struct JackOutputCapture {
    // Opens a client "<name>-<pid>-<n>" and a capture client with room for `captureSeconds`.
    // Fails the running test on error: call inside ASSERT_NO_FATAL_FAILURE.
    void open(const std::string& name, double captureSeconds);

    // Runs the user-interface thread (engine events, timers, MIDI) until at
    // least `frames` frames have been captured since capture->start().
    bool captureUntil(std::size_t frames, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Records one take: starts the capture, runs `play` (which waits for the
    // frames it needs) and stops; returns the xruns the server reported meanwhile.
    int record(const std::function<void()>& play) const;

    std::size_t frames(double seconds) const { return static_cast<std::size_t>(seconds * rate); }
    // Frames captured since capture->start().
    std::size_t captured() const { return capture->recordedFrames(); }
    // Runs the event loop until `seconds` more have been captured.
    bool captureFor(double seconds) const { return captureUntil(captured() + frames(seconds)); }

    // Checks that both captured channels hold one held-then-released voice at
    // `level` (a rise within 1 ms, a 50 ms fade) that sounded from before frame
    // `from` until at least frame `until`. Call inside ASSERT_NO_FATAL_FAILURE.
    void checkHeldAcross(double level, std::size_t from, std::size_t until) const;

    std::shared_ptr<engine::AudioContext> context;
    std::unique_ptr<JackCapture> capture;
    double rate = 0;
};

}  // namespace norv::test
