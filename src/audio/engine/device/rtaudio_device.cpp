/*
 * Opens an output stream on one sound system and feeds it from the engine. open() picks a device,
 * a rate and at most two channels, then records what RtAudio granted. Once startStream() has run,
 * RtAudio calls onStream(), which turns the output block into channel pointers and passes them to
 * deliver(). RtAudio holds a raw pointer to the device, so the object must stay at its address
 * until the stream is closed.
 */
#include "audio/engine/device/rtaudio_device.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>

#include "audio/engine/device/pulse_server.h"
#include "audio/engine/device/rtaudio_api.h"

namespace norv::engine {

namespace {

// How long the PulseAudio-protocol server is given to say which it is.
constexpr std::chrono::milliseconds kServerQueryLimit{500};

// JACK lists every client with ports as a device: prefer the hardware
// ("system"), otherwise the API's default output.
unsigned chooseDevice(RtAudio& rt, DeviceApi api, unsigned count) {
    if (api == DeviceApi::Jack) {
        for (unsigned i = 0; i < count; ++i) {
            const RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
            if (info.probed && info.name == "system" && info.outputChannels > 0) return i;
        }
    }
    return rt.getDefaultOutputDevice();
}

}  // namespace

std::unique_ptr<RtAudioDevice> RtAudioDevice::open(DeviceApi api, unsigned bufferFrames,
                                                   const std::string& clientName, std::string& error) {
    if (!apiCompiledIn(api)) {
        error = std::string(engine::apiName(api)) + " support is not available";
        return nullptr;
    }
    // Comes before the RtAudio calls below, because probing devices is what makes ALSA print.
    quietAlsaMessages();
    std::unique_ptr<RtAudioDevice> device(new RtAudioDevice());
    device->api_ = api;
    try {
        device->rt_ = std::make_unique<RtAudio>(toRtApi(api));
        RtAudio& rt = *device->rt_;
        rt.showWarnings(false);
        const unsigned count = rt.getDeviceCount();
        if (count == 0) {
            error = std::string(engine::apiName(api)) + ": no device";
            return nullptr;
        }
        const unsigned id = chooseDevice(rt, api, count);
        const RtAudio::DeviceInfo info = rt.getDeviceInfo(id);
        if (!info.probed || info.outputChannels == 0) {
            error = std::string(engine::apiName(api)) + ": no output device";
            return nullptr;
        }
        // The preferred rate wins, then the last one listed, then 48000: no preference with 44100
        // and 48000 listed gives 48000. JACK replaces the result with its first listed rate, since
        // JACK clients run at the server's rate.
        unsigned rate = info.preferredSampleRate;
        if (rate == 0 && !info.sampleRates.empty()) rate = info.sampleRates.back();
        if (rate == 0) rate = 48000;
        if (api == DeviceApi::Jack && !info.sampleRates.empty()) rate = info.sampleRates.front();
        RtAudio::StreamParameters out;
        out.deviceId = id;
        out.nChannels = std::min(info.outputChannels, 2u);
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED | RTAUDIO_MINIMIZE_LATENCY;
        if (api == DeviceApi::Alsa) options.flags |= RTAUDIO_ALSA_USE_DEFAULT;
        options.streamName = clientName;
        // RtAudio may change this count while opening, so bufferFrames_ is taken from it
        // afterwards, not from the request.
        unsigned frames = bufferFrames;
        rt.openStream(&out, nullptr, RTAUDIO_FLOAT32, rate, &frames, &RtAudioDevice::onStream, device.get(),
                      &options, &logRtAudioError);
        // Catches an open that failed without throwing.
        if (!rt.isStreamOpen()) {
            error = std::string(engine::apiName(api)) + ": the stream did not open";
            return nullptr;
        }
        device->sampleRate_ = rt.getStreamSampleRate();
        device->channels_ = out.nChannels;
        device->bufferFrames_ = frames;
        device->serverName_ = engine::apiName(api);
        // This can hold open() up for as long as kServerQueryLimit; without an answer the name
        // falls back to "PulseAudio".
        if (api == DeviceApi::PulseAudio) device->serverName_ = pulseServerKind(kServerQueryLimit).value_or("PulseAudio");
        device->description_ = std::string(engine::apiName(api)) + " \"" + info.name + "\", " +
                               std::to_string(rt.getStreamSampleRate()) + " Hz, " + std::to_string(frames) +
                               "-frame buffer, " + std::to_string(out.nChannels) + " channel(s)";
        return device;
    } catch (const std::exception& e) {
        error = std::string(engine::apiName(api)) + ": " + e.what();
        return nullptr;
    }
}

RtAudioDevice::~RtAudioDevice() {
    // rt_ is null when constructing RtAudio threw inside open().
    if (!rt_) return;
    try {
        // abortStream() discards queued audio instead of playing it out. Closing in the
        // destructor's body ends the callbacks before planes_ and the base class are gone.
        if (rt_->isStreamRunning()) rt_->abortStream();
        if (rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception&) {
        // A stream whose server went away cannot be closed cleanly; nothing to do.
    }
}

std::string RtAudioDevice::apiName() const { return engine::apiName(api_); }

// Neither this nor streamAlive() checks rt_: open() returns a device only after its stream has
// opened.
void RtAudioDevice::startStream() { rt_->startStream(); }

bool RtAudioDevice::streamAlive() const { return rt_->isStreamRunning(); }

int RtAudioDevice::onStream(void* output, void* input, unsigned frames, double, unsigned, void* self) {
    auto* device = static_cast<RtAudioDevice*>(self);
    auto* base = static_cast<float*>(output);
    // Non-interleaved output is one block with the channels back to back: with 256 frames, channel
    // 1 starts at sample 256. planes_ has 8 slots and open() asks for at most 2 channels.
    for (unsigned c = 0; c < device->channels_; ++c) device->planes_[c] = base + static_cast<std::size_t>(c) * frames;
    (void)input;
    device->deliver(nullptr, 0, device->planes_, device->channels_, frames);
    return 0;
}

}  // namespace norv::engine
