/*
 * A player thread writes the signal to the server block by block and starts again at its end. The
 * blocking writes set the pace, and the loop ends when the destructor raises stop_ or a write
 * fails. The stream is freed after the thread has been joined.
 */
#include "support/pulse_playback.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace norv::test {

namespace {

constexpr std::size_t kBlockFrames = 256;
// Asked of the server, so that a null sink renders in short blocks (its own
// default is seconds) and its monitor delivers as a microphone would.
constexpr std::uint32_t kLatencyFrames = kBlockFrames * 4;

}  // namespace

PulsePlayback::PulsePlayback(const std::string& server, const std::string& sink, std::vector<float> interleaved)
    : signal_(std::move(interleaved)) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
    pa_buffer_attr attr{};
    // The value -1 leaves a field to the server; only tlength is asked for: 1024 frames or 8192
    // bytes, about 21 ms.
    attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<std::uint32_t>(-1);
    attr.tlength = kLatencyFrames * 2 * sizeof(float);
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "norv-test-playback", PA_STREAM_PLAYBACK, sink.c_str(), "playback", &spec,
                            nullptr, &attr, &error);
    if (!stream_) {
        error_ = "cannot play to " + sink + ": " + pa_strerror(error);
        return;
    }
    player_ = std::thread([this] { play(); });
}

PulsePlayback::~PulsePlayback() {
    stop_ = true;
    if (player_.joinable()) player_.join();
    if (stream_) pa_simple_free(static_cast<pa_simple*>(stream_));
}

void PulsePlayback::play() {
    auto* stream = static_cast<pa_simple*>(stream_);
    const std::size_t frames = signal_.size() / 2;
    // A signal of 600 frames goes out as 256, 256 and 88, then from 0 again. An empty one ends the
    // loop before the modulo could divide by zero.
    for (std::size_t at = 0; !stop_.load() && frames > 0; at = (at + std::min(kBlockFrames, frames - at)) % frames) {
        const std::size_t n = std::min(kBlockFrames, frames - at);
        int error = 0;
        if (pa_simple_write(stream, signal_.data() + at * 2, n * 2 * sizeof(float), &error) < 0) return;
    }
}

}  // namespace norv::test
