#include "audio/engine/audio_context.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/engine_log.h"
#include "audio/engine/device/rtaudio_device.h"
#include "audio/engine/device/silent_device.h"

namespace norv::engine {

namespace {

using Backend = AudioContextOptions::Backend;

std::unique_ptr<AudioDevice> openDevice(const AudioContextOptions& options) {
    std::vector<DeviceApi> order;
    switch (options.backend) {
    case Backend::Auto: order = {DeviceApi::Jack, DeviceApi::PulseAudio, DeviceApi::Alsa}; break;
    case Backend::Jack: order = {DeviceApi::Jack}; break;
    case Backend::PulseAudio: order = {DeviceApi::PulseAudio}; break;
    case Backend::Alsa: order = {DeviceApi::Alsa}; break;
    case Backend::Silent: break;
    }
    for (DeviceApi api : order) {
        std::string error;
        if (auto device = RtAudioDevice::open(api, options.bufferFrames, options.clientName, error)) {
            log("audio output: " + device->description());
            return device;
        }
        log("audio output: " + error);
    }
    auto silent = std::make_unique<SilentDevice>(options.silentSampleRate, 2, options.bufferFrames);
    log("audio output: " + silent->description() + ", " + std::to_string(static_cast<int>(options.silentSampleRate)) +
        " Hz");
    return silent;
}

}  // namespace

AudioContext::AudioContext(AudioContextOptions options) : AudioContext(openDevice(options), options) {}

AudioContext::AudioContext(std::unique_ptr<AudioDevice> device, AudioContextOptions options)
    : BaseAudioContext(device->sampleRate(), 2), options_(std::move(options)), device_(std::move(device)) {
    device_->start(*this);
    watchdog_ = std::thread([this] { watchDevice(); });
}

AudioContext::~AudioContext() { close(); }

std::string AudioContext::state() const {
    switch (state_.load()) {
    case State::Suspended: return "suspended";
    case State::Running: return "running";
    case State::Closed: return "closed";
    }
    return "closed";
}

void AudioContext::resume() {
    State expected = State::Suspended;
    state_.compare_exchange_strong(expected, State::Running);
}

void AudioContext::suspend() {
    State expected = State::Running;
    state_.compare_exchange_strong(expected, State::Suspended);
}

void AudioContext::close() {
    if (state_.exchange(State::Closed) == State::Closed) return;
    {
        std::lock_guard lock(watchdogMutex_);
        watchdogStop_ = true;
    }
    watchdogWake_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
    std::lock_guard lock(deviceMutex_);
    device_->detach();
    device_.reset();
    lostDevices_.clear();
    core().dispatchEvents();
    core().close();
}

std::string AudioContext::deviceDescription() const {
    std::lock_guard lock(deviceMutex_);
    return device_ ? device_->description() : "closed";
}

void AudioContext::renderDevice(const float* const*, unsigned, float* const* output, unsigned outputChannels,
                                unsigned frames) {
    RenderState& render = core().renderState();
    const bool running = state_.load(std::memory_order_relaxed) == State::Running;
    unsigned done = 0;
    while (done < frames) {
        if (pendingPosition_ == kQuantumFrames) {
            if (!running) {
                for (unsigned c = 0; c < outputChannels; ++c)
                    std::memset(output[c] + done, 0, sizeof(float) * (frames - done));
                return;
            }
            pending_ = &render.renderQuantum();
            pendingPosition_ = 0;
        }
        const unsigned n = std::min<unsigned>(frames - done, static_cast<unsigned>(kQuantumFrames - pendingPosition_));
        for (unsigned c = 0; c < outputChannels; ++c) {
            const int from = std::min(static_cast<int>(c), pending_->channels() - 1);
            std::memcpy(output[c] + done, pending_->channel(from) + pendingPosition_, sizeof(float) * n);
        }
        pendingPosition_ += static_cast<int>(n);
        done += n;
    }
}

void AudioContext::watchDevice() {
    using namespace std::chrono;
    std::uint64_t lastCount = 0;
    auto lastChange = steady_clock::now();
    std::unique_lock lock(watchdogMutex_);
    while (!watchdogStop_) {
        watchdogWake_.wait_for(lock, milliseconds(100));
        if (watchdogStop_) break;
        std::uint64_t count;
        bool silent, alive;
        {
            std::lock_guard deviceLock(deviceMutex_);
            count = device_->callbackCount();
            silent = device_->isSilent();
            alive = device_->streamAlive();
        }
        const auto now = steady_clock::now();
        if (count != lastCount) {
            lastCount = count;
            lastChange = now;
        }
        // A stream the sound system closed is gone at once; one that merely
        // stopped calling back is given a few seconds (a loaded machine).
        if (!silent && (!alive || now - lastChange > seconds(4))) {
            fallBackToSilence();
            lastCount = 0;
            lastChange = steady_clock::now();
        }
    }
}

void AudioContext::fallBackToSilence() {
    std::lock_guard lock(deviceMutex_);
    log("audio output lost (" + device_->description() + "); continuing on the silent device");
    device_->detach();
    auto silent = std::make_unique<SilentDevice>(device_->sampleRate(), 2, device_->bufferFrames());
    lostDevices_.push_back(std::move(device_));
    device_ = std::move(silent);
    device_->start(*this);
}

}  // namespace norv::engine
