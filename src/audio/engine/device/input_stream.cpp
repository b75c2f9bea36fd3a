#include "audio/engine/device/input_stream.h"

#include "audio/engine/device/jack_input_stream.h"
#include "audio/engine/device/pulse_input_stream.h"
#include "audio/engine/device/rtaudio_input_stream.h"
#include "audio/engine/render/render_quantum.h"

namespace norv::engine {

namespace {

// Gaps marked and not yet taken; more are merged into later ones.
constexpr std::size_t kGapSlots = 256;

}  // namespace

std::unique_ptr<InputStream> InputStream::open(const InputRequest& request, InputFailure& failure,
                                               std::string& error) {
    // JACK is asked directly: a client it listened to that leaves shows as
    // ports without connections, where a generic stream would run on silence.
    if (request.api == DeviceApi::Jack) return JackInputStream::open(request, failure, error);
    // PulseAudio is asked directly too, so that a source can be chosen by name.
    if (request.api == DeviceApi::PulseAudio) return PulseInputStream::open(request, failure, error);
    return RtAudioInputStream::open(request, failure, error);
}

InputStream::InputStream(double sampleRate, unsigned channels, std::string deviceName, std::size_t ringSamples)
    : sampleRate_(sampleRate), channels_(channels), deviceName_(std::move(deviceName)), ring_(ringSamples),
      gaps_(kGapSlots) {}

void InputStream::takeFrames(std::vector<float>& out) {
    while (std::optional<float> sample = ring_.pop()) {
        // A gap before this sample was marked before the sample was put in
        // the ring, so it is seen by now.
        if (!nextGap_) nextGap_ = gaps_.pop();
        if (nextGap_ && nextGap_->at == taken_) {
            out.insert(out.end(), nextGap_->samples, 0.0f);
            nextGap_.reset();
        }
        out.push_back(*sample);
        ++taken_;
    }
}

void InputStream::deliver(const float* const* planes, unsigned frames) {
    const RenderThreadScope realTime;
    const std::uint64_t samples = static_cast<std::uint64_t>(frames) * channels_;
    // Whole frames only, so the channels never slip against each other.
    if (ring_.freeSlots() < samples) {
        dropped_.fetch_add(samples, std::memory_order_relaxed);
        pendingLoss_.fetch_add(samples, std::memory_order_release);
    } else {
        // A gap whose mark finds no room stays pending and joins the next one.
        const std::uint64_t lost = pendingLoss_.load(std::memory_order_relaxed);
        if (lost > 0 && gaps_.push(Gap{pushed_, lost})) pendingLoss_.store(0, std::memory_order_release);
        for (unsigned i = 0; i < frames; ++i)
            for (unsigned c = 0; c < channels_; ++c) ring_.push(planes[c][i]);
        pushed_ += samples;
    }
    callbacks_.fetch_add(1, std::memory_order_relaxed);
}

std::size_t ringSamplesFor(const InputRequest& request, double sampleRate, unsigned channels) {
    return static_cast<std::size_t>(request.ringSeconds * sampleRate * channels);
}

}  // namespace norv::engine
