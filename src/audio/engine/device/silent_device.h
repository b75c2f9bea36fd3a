#pragma once
// Stands in for a sound card when there is none: renders on its own thread,
// paced by the system clock, and discards the audio. The context's clock
// then advances as it would with a real device. While nothing sounds or is
// scheduled it sleeps until the context is sent something.
#include <atomic>
#include <thread>
#include <vector>

#include "audio/engine/device/audio_device.h"
#include "audio/engine/render/wake_signal.h"

namespace norv::engine {

class SilentDevice final : public AudioDevice {
public:
    // The name its thread carries.
    static constexpr const char* kThreadName = "norv-silent-out";

    SilentDevice(double sampleRate, unsigned channels, unsigned bufferFrames);
    ~SilentDevice() override;

    double sampleRate() const override { return sampleRate_; }
    unsigned outputChannels() const override { return channels_; }
    unsigned bufferFrames() const override { return bufferFrames_; }
    std::string description() const override { return "silent device (no audio output)"; }
    std::string apiName() const override { return ""; }
    bool isSilent() const override { return true; }

private:
    void startStream() override;
    void run();
    void sleepUntilRung(int bell);

    double sampleRate_;
    unsigned channels_, bufferFrames_;
    std::vector<float> storage_;
    std::vector<float*> planes_;
    std::atomic<bool> stopping_{false};
    WakeSignal stop_;
    std::thread thread_;
};

}  // namespace norv::engine
