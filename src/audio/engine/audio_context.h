#pragma once
// The real-time context: renders on the device's thread at the device's
// rate. Device choice (Auto): a running JACK server, then PulseAudio, then
// ALSA's default device, then a silent device paced by the system clock.
// If the device goes away while running, rendering continues on the silent
// device. The context starts "suspended"; resume() starts the clock.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/device/audio_device.h"
#include "audio/engine/base_audio_context.h"

namespace norv::engine {

struct AudioContextOptions {
    enum class Backend { Auto, Jack, PulseAudio, Alsa, Silent };
    Backend backend = Backend::Auto;
    unsigned bufferFrames = 256;
    std::string clientName = "Norv";
    // Rate of the silent device when no real device is used.
    double silentSampleRate = 48000;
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

private:
    AudioContext(std::unique_ptr<AudioDevice> device, AudioContextOptions options);
    void renderDevice(const float* const* input, unsigned inputChannels, float* const* output,
                      unsigned outputChannels, unsigned frames) override;
    void watchDevice();
    void fallBackToSilence();

    enum class State { Suspended, Running, Closed };
    AudioContextOptions options_;
    std::atomic<State> state_{State::Suspended};
    mutable std::mutex deviceMutex_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<std::unique_ptr<AudioDevice>> lostDevices_;
    // Frames of the last rendered quantum not yet handed to the device.
    const AudioBus* pending_ = nullptr;
    int pendingPosition_ = kQuantumFrames;
    std::thread watchdog_;
    std::mutex watchdogMutex_;
    std::condition_variable watchdogWake_;
    bool watchdogStop_ = false;
};

}  // namespace norv::engine
