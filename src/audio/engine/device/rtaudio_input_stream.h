#pragma once
// Capture through RtAudio (ALSA). A device that is unplugged
// ends the stream with an error, which shows as a stream that stopped.
#include <memory>

#include "audio/engine/device/input_stream.h"

class RtAudio;

namespace norv::engine {

class RtAudioInputStream final : public InputStream {
public:
    static std::unique_ptr<InputStream> open(const InputRequest& request, InputFailure& failure, std::string& error);
    ~RtAudioInputStream() override;

    void close() override;
    bool running() const override;

private:
    RtAudioInputStream(double sampleRate, unsigned channels, std::string deviceName, std::size_t ringSamples);
    static int onStream(void* output, void* input, unsigned frames, double time, unsigned status, void* self);

    std::unique_ptr<RtAudio> rt_;
    const float* planes_[2] = {};
};

}  // namespace norv::engine
