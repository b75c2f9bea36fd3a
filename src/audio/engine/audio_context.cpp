#include "audio/engine/audio_context.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/engine/render/context_core.h"
#include "audio/engine/engine_log.h"
#include "audio/engine/device/silent_device.h"

namespace norv::engine {

namespace {

using Backend = AudioContextOptions::Backend;
using namespace std::chrono;

// A stream that stops calling back for this long, without the sound system
// closing it, is given up (a loaded machine can stall for a moment).
constexpr seconds kStallLimit{4};
constexpr milliseconds kWatchPeriod{100};
constexpr milliseconds kSearchEndLimit{2000};

std::vector<DeviceApi> apisFor(Backend backend) {
    switch (backend) {
    case Backend::Auto: return {DeviceApi::Jack, DeviceApi::PulseAudio, DeviceApi::Alsa};
    case Backend::Jack: return {DeviceApi::Jack};
    case Backend::PulseAudio: return {DeviceApi::PulseAudio};
    case Backend::Alsa: return {DeviceApi::Alsa};
    case Backend::Silent: break;
    }
    return {};
}

// Left to itself, a PulseAudio-protocol server buffers a stream for about
// 2 s; a played instrument asks for this much (unless the user's environment
// says otherwise). Set before the search thread starts, which reads it.
constexpr const char* kPulseLatencyMs = "15";

void askPulseForLowLatency() { setenv("PULSE_LATENCY_MSEC", kPulseLatencyMs, 0); }

std::string describe(milliseconds interval) {
    const auto count = interval.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

std::string describeRate(double rate) { return std::to_string(static_cast<long>(rate)) + " Hz"; }

}  // namespace

struct AudioContext::Start {
    std::shared_ptr<JackClientHost> jack;
    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<DeviceFinder> finder;
    std::string failures;
};

AudioContext::Start AudioContext::begin(const AudioContextOptions& options) {
    Start start;
    if (auto apis = apisFor(options.backend); !apis.empty()) {
        askPulseForLowLatency();
        if (std::find(apis.begin(), apis.end(), DeviceApi::Jack) != apis.end())
            start.jack = std::make_shared<JackClientHost>(options.clientName);
        start.finder = std::make_unique<DeviceFinder>(
            DeviceRequest{std::move(apis), options.bufferFrames, options.clientName, start.jack});
        start.finder->start();
        if (start.finder->waitFor(options.probeTimeLimit)) {
            FoundDevice found = *start.finder->take();
            start.failures = found.failures;
            if (!found.failures.empty()) log("audio output: " + found.failures);
            start.device = std::move(found.device);
            if (start.device) log("audio output: " + start.device->description());
        } else {
            log("audio output: the sound system did not answer within " + describe(options.probeTimeLimit));
        }
    }
    if (!start.device) {
        start.device = std::make_unique<SilentDevice>(options.silentSampleRate, 2, options.bufferFrames);
        log("audio output: " + start.device->description() + ", " + describeRate(options.silentSampleRate) +
            (start.finder ? "; looking for a device" : ""));
    }
    return start;
}

AudioContext::AudioContext(AudioContextOptions options) : AudioContext(begin(options), options) {}

AudioContext::AudioContext(Start start, AudioContextOptions options)
    : BaseAudioContext(start.device->sampleRate(), 2),
      options_(std::move(options)),
      jack_(std::move(start.jack)),
      device_(std::move(start.device)),
      finder_(std::move(start.finder)),
      lastFailures_(std::move(start.failures)) {
    eventDescriptor_ = core().enableWakeSignal();
    core().renderState().enableDozing();
    startDevice();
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
    // A dozing clock would run on: woken, it stops.
    if (state_.compare_exchange_strong(expected, State::Suspended)) core().renderState().ringIfDozing();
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
    // A search under way is let finish, so no thread of the sound system's
    // library is still at work when the program ends.
    if (finder_) finder_->waitFor(kSearchEndLimit);
    finder_.reset();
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

OutputDeviceState AudioContext::outputDevice() const {
    std::lock_guard lock(deviceMutex_);
    if (!device_) return {false, false, "", "closed", ""};
    const bool real = !device_->isSilent();
    return {real, !real && lookingForDevice(), device_->apiName(), device_->description(), device_->serverName()};
}

void AudioContext::setOnOutputDeviceChange(std::function<void(const OutputDeviceState&)> handler) {
    onDeviceChange_ = std::move(handler);
}

void AudioContext::dispatchEvents() {
    BaseAudioContext::dispatchEvents();
    if (deviceChanged_.exchange(false) && onDeviceChange_) onDeviceChange_(outputDevice());
}

void AudioContext::announceDeviceChange() {
    deviceChanged_ = true;
    core().wakeSignal()->raise();
}

void AudioContext::renderDevice(const float* const*, unsigned, float* const* output, unsigned outputChannels,
                                unsigned frames) {
    RenderState& render = core().renderState();
    render.stopDozing();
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

std::int64_t AudioContext::nextOutputFrame() {
    core().renderState().stopDozing();
    return core().renderState().frame() - (kQuantumFrames - pendingPosition_);
}

// Only between quanta, with nothing of one left over, and while the clock runs.
int AudioContext::doze() {
    if (pendingPosition_ != kQuantumFrames || state_.load(std::memory_order_relaxed) != State::Running) return -1;
    return core().renderState().startDozing();
}

// While a real device plays, every kWatchPeriod: gives it up when it is
// gone. While the silent device plays: starts a search when the next one is
// due, the wait between searches doubling up to retryLimit, and collects its
// answer every kWatchPeriod while it runs; in between it sleeps. Nothing
// here waits on a sound system.
void AudioContext::watchDevice() {
    std::uint64_t lastCount = 0;
    auto lastChange = steady_clock::now();
    auto retryAfter = options_.retryInterval;
    auto nextSearch = lastChange + retryAfter;
    bool silent = device_->isSilent();
    std::unique_lock lock(watchdogMutex_);
    while (!watchdogStop_) {
        if (!silent || (lookingForDevice() && finder_->searching()))
            watchdogWake_.wait_for(lock, kWatchPeriod);
        else if (lookingForDevice())
            watchdogWake_.wait_until(lock, nextSearch);
        else
            watchdogWake_.wait(lock);
        if (watchdogStop_) break;
        std::uint64_t count;
        bool alive;
        {
            std::lock_guard deviceLock(deviceMutex_);
            count = device_->callbackCount();
            silent = device_->isSilent();
            alive = device_->streamAlive();
            device_->rememberConnections();
        }
        const auto now = steady_clock::now();
        if (count != lastCount) {
            lastCount = count;
            lastChange = now;
        }
        if (!silent) {
            if (alive && now - lastChange <= kStallLimit) continue;
            fallBackToSilence();
            silent = true;
            lastCount = 0;
            lastChange = steady_clock::now();
            retryAfter = options_.retryInterval;
            nextSearch = lastChange + retryAfter;
        } else if (lookingForDevice()) {
            if (auto found = finder_->take()) {
                consider(std::move(*found));
            } else if (!finder_->searching() && now >= nextSearch) {
                finder_->start();
                nextSearch = now + retryAfter;
                retryAfter = std::min(retryAfter * 2, std::max(options_.retryLimit, options_.retryInterval));
            }
        }
    }
}

// Starts device_ (under deviceMutex_, or while constructing); a real device
// whose stream refuses to start is replaced by the silent device.
void AudioContext::startDevice() {
    try {
        device_->start(*this);
        return;
    } catch (const std::exception& e) {
        log("audio output: " + device_->description() + " did not start: " + e.what());
    }
    device_->detach();
    retire(std::move(device_));
    device_ = std::make_unique<SilentDevice>(sampleRate(), 2, options_.bufferFrames);
    device_->start(*this);
}

void AudioContext::fallBackToSilence() {
    std::lock_guard lock(deviceMutex_);
    log("audio output lost (" + device_->description() + "); continuing on the silent device" +
        (lookingForDevice() ? ", looking for a device" : ""));
    device_->detach();
    auto silent = std::make_unique<SilentDevice>(device_->sampleRate(), 2, device_->bufferFrames());
    retire(std::move(device_));
    device_ = std::move(silent);
    startDevice();
    announceDeviceChange();
}

// A device found while the silent device plays is used when it runs at the
// context's rate; failures and refusals are logged when they change.
void AudioContext::consider(FoundDevice found) {
    if (!found.device) {
        if (found.failures != lastFailures_) log("audio output: still none (" + found.failures + ")");
        lastFailures_ = std::move(found.failures);
        return;
    }
    lastFailures_.clear();
    if (found.device->sampleRate() != sampleRate()) {
        if (refusedForRate_.insert(found.device->description()).second)
            log("audio output: " + found.device->description() + " not used: this context runs at " +
                describeRate(sampleRate()));
        return;
    }
    log("audio output now: " + found.device->description());
    switchTo(std::move(found.device));
}

// A device given up is closed before the next one opens: at once when its
// sound system has closed it (which takes no time), else by the finder's next
// search (a frozen server holds the close up), or with the context.
void AudioContext::retire(std::unique_ptr<AudioDevice> device) {
    if (!device->streamAlive()) device.reset();
    else if (finder_) finder_->retire(std::move(device));
    else lostDevices_.push_back(std::move(device));
}

void AudioContext::switchTo(std::unique_ptr<AudioDevice> device) {
    std::lock_guard lock(deviceMutex_);
    device_->detach();
    device_ = std::move(device);  // the silent device's thread ends with it
    startDevice();
    announceDeviceChange();
}

}  // namespace norv::engine
