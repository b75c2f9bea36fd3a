/*
 * Passes each period from the device thread to the attached callback, or fills it with silence
 * while none is enabled. deliver() and doze() raise busy_ before they read enabled_, and detach()
 * clears enabled_ before it waits for busy_ to reach zero. So either detach() sees the call in
 * progress or the call sees that it is disabled.
 */
#include "audio/engine/device/audio_device.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "audio/engine/render/render_quantum.h"

namespace norv::engine {

void AudioDevice::start(DeviceCallback& callback) {
    // Set before enabled_, because the device thread follows the pointer as soon as it reads true
    // there.
    callback_ = &callback;
    enabled_.store(true);
    startStream();
}

// Must not be called from within renderDevice() or doze(): busy_ would count that very call and
// the wait would not end.
void AudioDevice::detach() {
    enabled_.store(false);
    while (busy_.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::int64_t AudioDevice::nextOutputFrame() const {
    return enabled_.load() ? callback_->nextOutputFrame() : -1;
}

int AudioDevice::doze() {
    busy_.fetch_add(1);
    const int descriptor = enabled_.load() ? callback_->doze() : -1;
    busy_.fetch_sub(1);
    return descriptor;
}

void AudioDevice::deliver(const float* const* input, unsigned inputChannels, float* const* output,
                          unsigned outputChannels, unsigned frames) {
    busy_.fetch_add(1);
    if (enabled_.load()) {
        callbacks_.fetch_add(1, std::memory_order_relaxed);
        RenderThreadScope rendering;
        callback_->renderDevice(input, inputChannels, output, outputChannels, frames);
    } else {
        for (unsigned c = 0; c < outputChannels; ++c) std::memset(output[c], 0, sizeof(float) * frames);
    }
    busy_.fetch_sub(1);
}

}  // namespace norv::engine
