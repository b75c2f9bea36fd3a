#pragma once
// The real-time context: renders on the device's thread at the device's
// rate. Device choice (Auto): a running JACK server, then PulseAudio, then
// ALSA's default device, then a silent device paced by the system clock.
// The sound system is asked off the caller's thread, for at most
// probeTimeLimit. While no real device plays (none at start, or the one in use
// went away) the silent device keeps the clock running and a real one is
// looked for, ever less often up to retryLimit, off the control thread; when
// one answers at the context's rate, the output moves back to it. Every
// change is logged.
// The context starts "suspended"; resume() starts the clock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/device/audio_device.h"
#include "audio/engine/device/device_finder.h"
#include "audio/engine/base_audio_context.h"

namespace norv::engine {

struct AudioContextOptions {
    enum class Backend { Auto, Jack, PulseAudio, Alsa, Silent };
    Backend backend = Backend::Auto;
    unsigned bufferFrames = 256;
    std::string clientName = "Norv";
    // Rate of the silent device when no real device is used.
    double silentSampleRate = 48000;
    // How long start-up waits for the sound system before it starts on the
    // silent device (and goes on looking).
    std::chrono::milliseconds probeTimeLimit{3000};
    // While none plays, a real device is looked for after retryInterval,
    // then after twice as long each time, up to retryLimit between searches.
    std::chrono::milliseconds retryInterval{1000};
    std::chrono::milliseconds retryLimit{4000};
};

// What plays the context's output.
struct OutputDeviceState {
    bool real = false;      // false: the silent device runs the clock
    bool retrying = false;  // on the silent device, looking for a real one
    std::string api;        // "JACK", "PulseAudio" or "ALSA" for a real device
    std::string description;
    std::string server;  // the server behind it: "PipeWire" for PipeWire's pulse server, else as `api`

    bool operator==(const OutputDeviceState&) const = default;
};

class AudioContext final : public BaseAudioContext, private DeviceCallback {
public:
    explicit AudioContext(AudioContextOptions options = {});
    ~AudioContext() override;

    // "suspended", "running" or "closed".
    std::string state() const;
    void resume();
    void suspend();
    void close();
    // The device in use, e.g. `JACK "system", 48000 Hz, 256-frame buffer, 2 channel(s)`.
    std::string deviceDescription() const;
    OutputDeviceState outputDevice() const;
    // The name the context gives itself on the sound system (its JACK client name).
    std::string clientName() const { return jack_ ? jack_->clientName() : options_.clientName; }
    // The program's JACK client, which MIDI input shares; null when JACK is not among the backends.
    std::shared_ptr<JackClientHost> jackHost() const { return jack_; }
    // Called from dispatchEvents(), on the control thread, after the device in use changed.
    void setOnOutputDeviceChange(std::function<void(const OutputDeviceState&)> handler);

    void dispatchEvents() override;
    // Readable while dispatchEvents() has something to do (a source ended, a
    // capture block came, a graph change waits, the device changed); nothing
    // needs to call it otherwise.
    int eventDescriptor() const { return eventDescriptor_; }

private:
    struct Start;
    static Start begin(const AudioContextOptions& options);
    AudioContext(Start start, AudioContextOptions options);

    void renderDevice(const float* const* input, unsigned inputChannels, float* const* output,
                      unsigned outputChannels, unsigned frames) override;
    std::int64_t nextOutputFrame() override;
    int doze() override;
    void watchDevice();
    bool lookingForDevice() const { return finder_ != nullptr; }
    void startDevice();
    void fallBackToSilence();
    void consider(FoundDevice found);
    void switchTo(std::unique_ptr<AudioDevice> device);
    void announceDeviceChange();
    void retire(std::unique_ptr<AudioDevice> device);

    enum class State { Suspended, Running, Closed };
    AudioContextOptions options_;
    std::shared_ptr<JackClientHost> jack_;
    std::atomic<State> state_{State::Suspended};
    mutable std::mutex deviceMutex_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<std::unique_ptr<AudioDevice>> lostDevices_;
    std::unique_ptr<DeviceFinder> finder_;  // null when only the silent device is wanted
    std::atomic<bool> deviceChanged_{false};
    int eventDescriptor_ = -1;
    std::function<void(const OutputDeviceState&)> onDeviceChange_;
    // Read and written by the watchdog only: what was last said about failed searches.
    std::string lastFailures_;
    std::set<std::string> refusedForRate_;
    // Frames of the last rendered quantum not yet handed to the device.
    const AudioBus* pending_ = nullptr;
    int pendingPosition_ = kQuantumFrames;
    std::thread watchdog_;
    std::mutex watchdogMutex_;
    std::condition_variable watchdogWake_;
    bool watchdogStop_ = false;
};

}  // namespace norv::engine
