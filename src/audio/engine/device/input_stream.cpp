#include "audio/engine/device/input_stream.h"

#include "audio/engine/device/jack_input_stream.h"
#include "audio/engine/device/rtaudio_input_stream.h"
#include "audio/engine/render/render_quantum.h"

namespace norv::engine {

std::unique_ptr<InputStream> InputStream::open(const InputRequest& request, InputFailure& failure,
                                               std::string& error) {
    // JACK is asked directly: a client it listened to that leaves shows as
    // ports without connections, where a generic stream would run on silence.
    if (request.api == DeviceApi::Jack) return JackInputStream::open(request, failure, error);
    return RtAudioInputStream::open(request, failure, error);
}

InputStream::InputStream(double sampleRate, unsigned channels, std::string deviceName, std::size_t ringSamples)
    : sampleRate_(sampleRate), channels_(channels), deviceName_(std::move(deviceName)), ring_(ringSamples) {}

void InputStream::takeFrames(std::vector<float>& out) {
    while (std::optional<float> sample = ring_.pop()) out.push_back(*sample);
}

void InputStream::deliver(const float* const* planes, unsigned frames) {
    const RenderThreadScope realTime;
    // Whole frames only, so the channels never slip against each other.
    if (ring_.freeSlots() < static_cast<std::size_t>(frames) * channels_) {
        dropped_.fetch_add(static_cast<std::uint64_t>(frames) * channels_, std::memory_order_relaxed);
    } else {
        for (unsigned i = 0; i < frames; ++i)
            for (unsigned c = 0; c < channels_; ++c) ring_.push(planes[c][i]);
    }
    callbacks_.fetch_add(1, std::memory_order_relaxed);
}

std::size_t ringSamplesFor(const InputRequest& request, double sampleRate, unsigned channels) {
    return static_cast<std::size_t>(request.ringSeconds * sampleRate * channels);
}

}  // namespace norv::engine
