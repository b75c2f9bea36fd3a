#pragma once
// Output through RtAudio on one sound-system API (JACK, PulseAudio or ALSA).
#include <memory>
#include <optional>
#include <string>

#include "audio/engine/device/audio_device.h"

class RtAudio;

namespace norv::engine {

enum class DeviceApi { Jack, PulseAudio, Alsa };

// "JACK", "PulseAudio", "ALSA"; apiNamed gives the API back, none for other text.
const char* apiName(DeviceApi api);
std::optional<DeviceApi> apiNamed(const std::string& name);

class RtAudioDevice final : public AudioDevice {
public:
    // Opens a stereo (or mono) output stream on the API's default device at
    // its own rate; returns null, with the reason in `error`, when the API
    // has no usable device (no server running, no sound card).
    static std::unique_ptr<RtAudioDevice> open(DeviceApi api, unsigned bufferFrames, const std::string& clientName,
                                               std::string& error);
    ~RtAudioDevice() override;

    double sampleRate() const override { return sampleRate_; }
    unsigned outputChannels() const override { return channels_; }
    unsigned bufferFrames() const override { return bufferFrames_; }
    std::string description() const override { return description_; }
    std::string apiName() const override;
    std::string serverName() const override { return serverName_; }
    bool streamAlive() const override;

private:
    RtAudioDevice() = default;
    void startStream() override;
    static int onStream(void* output, void* input, unsigned frames, double time, unsigned status, void* self);

    std::unique_ptr<RtAudio> rt_;
    DeviceApi api_ = DeviceApi::Jack;
    double sampleRate_ = 0;
    unsigned channels_ = 0;
    unsigned bufferFrames_ = 0;
    std::string description_;
    std::string serverName_;
    float* planes_[8] = {};
};

}  // namespace norv::engine
