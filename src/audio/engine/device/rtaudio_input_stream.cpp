/*
 * Captures from one sound system into the engine. open() finds the input, settles rate and channel
 * count, builds the stream object with a ring sized for them, and starts RtAudio at once. From
 * then on onStream() receives captured blocks and passes channel pointers to deliver(). Failures
 * leave open() as a null result with a failure kind and a text, and close() may be called more
 * than once.
 */
#include "audio/engine/device/rtaudio_input_stream.h"

#include <rtaudio/RtAudio.h>

#include <algorithm>
#include <cmath>

#include "audio/engine/device/rtaudio_api.h"

namespace norv::engine {

namespace {

struct ChosenInput {
    unsigned id = 0;
    RtAudio::DeviceInfo info;
};

// The requested input (or the first one), or the reason there is none.
bool chooseInput(RtAudio& rt, const std::string& deviceId, ChosenInput& chosen, InputFailure& failure,
                 std::string& error) {
    // Separates two failures: with no usable input the result is NotFound, while inputs that do
    // not include the requested name give Other. An empty deviceId takes the first usable input,
    // so it can fail only with NotFound.
    bool anyInput = false;
    const unsigned count = rt.getDeviceCount();
    for (unsigned i = 0; i < count; ++i) {
        RtAudio::DeviceInfo info = rt.getDeviceInfo(i);
        if (!info.probed || info.inputChannels == 0) continue;
        anyInput = true;
        if (deviceId.empty() || info.name == deviceId) {
            chosen = {i, std::move(info)};
            return true;
        }
    }
    failure = anyInput ? InputFailure::Other : InputFailure::NotFound;
    error = anyInput ? "the input \"" + deviceId + "\" is not there" : "no audio input";
    return false;
}

// The wanted rate when the device offers it, else the device's own.
unsigned rateFor(const RtAudio::DeviceInfo& info, double wanted) {
    // Rounds first, so 44099.6 looks for 44100. If 22050 is wanted but not listed and the device
    // prefers 48000, the result is 48000; with no preference stated, 22050 is tried anyway.
    const auto want = static_cast<unsigned>(std::lround(wanted));
    if (std::find(info.sampleRates.begin(), info.sampleRates.end(), want) != info.sampleRates.end()) return want;
    return info.preferredSampleRate ? info.preferredSampleRate : want;
}

InputFailure failureOf(const RtAudioError& e) {
    switch (e.getType()) {
    case RtAudioError::INVALID_DEVICE:
    case RtAudioError::NO_DEVICES_FOUND: return InputFailure::NotFound;
    case RtAudioError::DRIVER_ERROR:
    case RtAudioError::SYSTEM_ERROR:
    case RtAudioError::THREAD_ERROR: return InputFailure::NotReadable;
    default: return InputFailure::Other;
    }
}

}  // namespace

RtAudioInputStream::RtAudioInputStream(double sampleRate, unsigned channels, std::string deviceName,
                                       std::size_t ringSamples)
    : InputStream(sampleRate, channels, std::move(deviceName), ringSamples) {}

std::unique_ptr<InputStream> RtAudioInputStream::open(const InputRequest& request, InputFailure& failure,
                                                      std::string& error) {
    const std::string system = apiName(request.api);
    if (!apiCompiledIn(request.api)) {
        failure = InputFailure::NotFound;
        error = system + " support is not available";
        return nullptr;
    }
    quietAlsaMessages();
    try {
        auto rt = std::make_unique<RtAudio>(toRtApi(request.api));
        rt->showWarnings(false);
        ChosenInput chosen;
        if (!chooseInput(*rt, request.deviceId, chosen, failure, error)) {
            error = system + ": " + error;
            return nullptr;
        }
        const unsigned rate = rateFor(chosen.info, request.sampleRate);
        const unsigned channels = std::min(chosen.info.inputChannels, 2u);
        // The ring is sized from the rate and channels settled above, which may differ from those
        // requested.
        std::unique_ptr<RtAudioInputStream> stream(
            new RtAudioInputStream(rate, channels, chosen.info.name, ringSamplesFor(request, rate, channels)));
        RtAudio::StreamParameters in;
        in.deviceId = chosen.id;
        in.nChannels = channels;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED;
        // ALSA's "default" only when no input was chosen: the flag overrides the device.
        if (request.api == DeviceApi::Alsa && request.deviceId.empty()) options.flags |= RTAUDIO_ALSA_USE_DEFAULT;
        options.streamName = request.clientName;
        // RtAudio may overwrite this with the buffer size it actually uses.
        unsigned frames = request.bufferFrames;
        rt->openStream(nullptr, &in, RTAUDIO_FLOAT32, rate, &frames, &RtAudioInputStream::onStream, stream.get(),
                       &options, &logRtAudioError);
        // Callbacks can arrive before rt_ is set on the next line. onStream() must therefore not
        // use rt_; it needs only the channel count and planes_, which the constructor has
        // prepared.
        rt->startStream();
        stream->rt_ = std::move(rt);
        return stream;
    } catch (const RtAudioError& e) {
        // RtAudioError derives from std::exception, so it has to be caught first or its type,
        // which decides the failure kind, would be lost. Both handlers go on to return null.
        failure = failureOf(e);
        error = system + ": " + e.getMessage();
    } catch (const std::exception& e) {
        failure = InputFailure::Other;
        error = system + ": " + e.what();
    }
    return nullptr;
}

RtAudioInputStream::~RtAudioInputStream() { close(); }

void RtAudioInputStream::close() {
    if (!rt_) return;
    try {
        // Aborting discards pending samples instead of waiting for them.
        if (rt_->isStreamRunning()) rt_->abortStream();
        if (rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception&) {
        // A stream whose server went away cannot be closed cleanly; nothing to do.
    }
    // Clearing rt_ makes a second close(), such as the destructor's, do nothing, and makes
    // running() report false.
    rt_.reset();
}

bool RtAudioInputStream::running() const { return rt_ && rt_->isStreamRunning(); }

int RtAudioInputStream::onStream(void*, void* input, unsigned frames, double, unsigned, void* self) {
    auto* stream = static_cast<RtAudioInputStream*>(self);
    const auto* planes = static_cast<const float*>(input);
    // Channels lie one after the other in the block: with 256 frames, channel 1 starts at sample
    // 256. open() limits the stream to 2 channels, the size of planes_.
    for (unsigned c = 0; c < stream->channels(); ++c) stream->planes_[c] = planes + static_cast<std::size_t>(c) * frames;
    stream->deliver(stream->planes_, frames);
    return 0;
}

}  // namespace norv::engine
