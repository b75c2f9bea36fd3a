/*
 * Records stereo float audio through PulseAudio's blocking simple API. open connects and hands the
 * connection to a stream, whose constructor starts the reading thread. That thread reads a block,
 * splits it into one plane per channel and delivers it, until close asks it to stop or a read
 * fails. Either way it clears reading_, which is what running reports.
 */
#include "audio/engine/device/pulse_input_stream.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>

namespace norv::engine {

namespace {

constexpr unsigned kChannels = 2;
// How much the server gathers before it sends: a recording is taken in
// pieces of 100 ms, so it needs no less, and asking for only a few
// milliseconds starves PulseAudio's remapped sources.
constexpr double kFragmentSeconds = 0.05;

InputFailure failureOf(int error) {
    switch (error) {
    case PA_ERR_NOENTITY: return InputFailure::Other;  // the chosen source is not there
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER: return InputFailure::NotFound;
    default: return InputFailure::NotReadable;
    }
}

}  // namespace

std::unique_ptr<InputStream> PulseInputStream::open(const InputRequest& request, InputFailure& failure,
                                                    std::string& error) {
    const auto rate = static_cast<std::uint32_t>(std::lround(request.sampleRate));
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, kChannels};
    pa_buffer_attr attr{};
    // The largest value leaves the buffer's maximum length to the server.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // In bytes: at 48000 Hz, 2400 frames of two 4-byte samples make 19200.
    attr.fragsize = static_cast<std::uint32_t>(std::lround(kFragmentSeconds * rate) * kChannels * sizeof(float));
    // A null source name asks for the server's default source.
    const char* source = request.deviceId.empty() ? nullptr : request.deviceId.c_str();
    int code = 0;
    pa_simple* stream = pa_simple_new(nullptr, request.clientName.c_str(), PA_STREAM_RECORD, source, "Recording",
                                      &spec, nullptr, &attr, &code);
    if (!stream) {
        failure = failureOf(code);
        error = "PulseAudio: cannot record from " + (source ? request.deviceId : std::string("the default source")) +
                ": " + pa_strerror(code);
        return nullptr;
    }
    return std::unique_ptr<InputStream>(
        new PulseInputStream(stream, rate, source ? request.deviceId : "default", request));
}

// The thread starts inside the initializer list, so reader_ must stay the last member declared:
// read uses the buffers and both flags at once.
PulseInputStream::PulseInputStream(pa_simple* stream, double sampleRate, std::string deviceName,
                                   const InputRequest& request)
    : InputStream(sampleRate, kChannels, std::move(deviceName), ringSamplesFor(request, sampleRate, kChannels)),
      stream_(stream), blockFrames_(request.bufferFrames), interleaved_(blockFrames_ * kChannels),
      planes_(blockFrames_ * kChannels), reader_([this] { read(); }) {}

PulseInputStream::~PulseInputStream() { close(); }

void PulseInputStream::read() {
    const float* planes[kChannels];
    for (unsigned c = 0; c < kChannels; ++c) planes[c] = planes_.data() + c * blockFrames_;
    while (!stopping_.load(std::memory_order_acquire)) {
        int code = 0;
        // Blocks until a whole block has arrived, so a stop request is noticed only between reads.
        if (pa_simple_read(stream_, interleaved_.data(), interleaved_.size() * sizeof(float), &code) < 0) break;
        // Left and right samples alternate in the input; each channel ends up contiguous, the
        // second starting at blockFrames_.
        for (unsigned i = 0; i < blockFrames_; ++i)
            for (unsigned c = 0; c < kChannels; ++c) planes_[c * blockFrames_ + i] = interleaved_[i * kChannels + c];
        deliver(planes, blockFrames_);
    }
    reading_.store(false, std::memory_order_release);
}

void PulseInputStream::close() {
    if (!stream_) return;
    stopping_.store(true, std::memory_order_release);
    // The thread must be finished before the connection it reads from is freed.
    if (reader_.joinable()) reader_.join();
    pa_simple_free(stream_);
    stream_ = nullptr;
}

}  // namespace norv::engine
