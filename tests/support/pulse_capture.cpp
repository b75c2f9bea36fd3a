/*
 * The constructor sizes the buffers, opens the stream and starts a reader thread, which fills one
 * block after another until the buffers are full, a read fails or stop() is called. The reader
 * alone writes frames_ and arrivals_; other threads may read them only as far as recordedFrames()
 * reaches. timeOfFrame() works from the arrival times of the blocks.
 */
#include "support/pulse_capture.h"

#include <QCoreApplication>
#include <QThread>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>

namespace norv::test {

PulseCapture::PulseCapture(const std::string& server, const std::string& source, double capacitySeconds) {
    // One second gives 48000 / 128 = 375 blocks, plus one for the rounding down: 376 blocks or
    // 48128 frames. The vectors keep this size, so the reader's pointers stay valid.
    const auto blocks = static_cast<std::size_t>(capacitySeconds * kRate / kBlockFrames) + 1;
    frames_.resize(blocks * kBlockFrames * 2);
    arrivals_.resize(blocks);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // 128 frames of two 4-byte floats are 1024 bytes, about 2.7 ms, so that arrivals are not
    // lumped into larger fragments.
    attr.fragsize = kBlockFrames * 2 * sizeof(float);
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "norv-test-capture", PA_STREAM_RECORD, source.c_str(), "capture", &spec,
                            nullptr, &attr, &error);
    if (!stream_) {
        error_ = std::string("cannot record ") + source + ": " + pa_strerror(error);
        return;
    }
    reader_ = std::thread([this] { record(); });
}

PulseCapture::~PulseCapture() {
    stop();
    if (stream_) pa_simple_free(static_cast<pa_simple*>(stream_));
}

void PulseCapture::record() {
    auto* stream = static_cast<pa_simple*>(stream_);
    for (std::size_t block = 0; block < arrivals_.size() && !stop_.load(); ++block) {
        int error = 0;
        if (pa_simple_read(stream, frames_.data() + block * kBlockFrames * 2, kBlockFrames * 2 * sizeof(float),
                           &error) < 0)
            return;
        arrivals_[block] = Clock::now();
        // Stored after the samples and the arrival time: the release pairs with the acquire in
        // recordedFrames(), so whoever sees the count also sees the data.
        recorded_.store((block + 1) * kBlockFrames, std::memory_order_release);
    }
}

void PulseCapture::stop() {
    stop_ = true;
    // The flag is read between blocks, so this waits for a read in progress to return. The stream
    // may be freed only after that.
    if (reader_.joinable()) reader_.join();
}

bool PulseCapture::waitForFrames(std::size_t frames, std::chrono::milliseconds limit) const {
    const auto deadline = Clock::now() + limit;
    while (recordedFrames() < frames) {
        if (Clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

std::vector<float> PulseCapture::channel(unsigned c) const {
    const std::size_t n = recordedFrames();
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = frames_[i * 2 + c];
    return out;
}

PulseCapture::Clock::time_point PulseCapture::timeOfFrame(std::size_t frame) const {
    const std::size_t blocks = recordedFrames() / kBlockFrames;
    const auto framesDuration = [](std::size_t n) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n) / kRate));
    };
    // Frame 0 was captured no later than the earliest "arrival minus the frames
    // before it". The first blocks are left out: a stream that has just begun
    // hands over what it had gathered in one go.
    Clock::time_point start = Clock::time_point::max();
    // Block b arrives after its last frame, hence b + 1: block 93, the first one used, ends at
    // frame 12032, so its arrival less 250.7 ms is a candidate. At least 94 blocks must have been
    // recorded.
    for (std::size_t b = kSettleBlocks; b < blocks; ++b)
        start = std::min(start, arrivals_[b] - framesDuration((b + 1) * kBlockFrames));
    return start + framesDuration(frame);
}

}  // namespace norv::test
