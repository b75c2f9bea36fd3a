/*
 * Opens devices on a detached thread and passes the result back through a Search that the thread
 * and the finder share. start() gives the thread its own copy of the request and the retired
 * devices, so it needs nothing of the finder itself. The caller polls or waits under the Search's
 * mutex until take() moves the result out and makes room for another search.
 */
#include "audio/engine/device/device_finder.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "audio/engine/device/jack_device.h"

namespace norv::engine {

struct DeviceFinder::Search {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    FoundDevice found;
};

namespace {

FoundDevice openFirstDevice(const DeviceRequest& request) {
    FoundDevice found;
    for (DeviceApi api : request.apis) {
        std::string error;
        if (api == DeviceApi::Jack && request.jack)
            found.device = JackDevice::open(request.jack, error);
        else
            found.device = RtAudioDevice::open(api, request.bufferFrames, request.clientName, error);
        if (found.device) break;
        // Two APIs failing with "a" and "b" leave "a; b", which is kept even when a third one
        // opens.
        found.failures += (found.failures.empty() ? "" : "; ") + error;
    }
    return found;
}

}  // namespace

void DeviceFinder::start() {
    if (search_) return;
    search_ = std::make_shared<Search>();
    std::vector<std::unique_ptr<AudioDevice>> retired;
    retired.swap(retired_);
    std::thread([search = search_, request = request_, retired = std::move(retired)]() mutable {
        retired.clear();
        FoundDevice found = openFirstDevice(request);
        std::lock_guard lock(search->mutex);
        search->found = std::move(found);
        search->done = true;
        search->finished.notify_all();
    }).detach();
}

bool DeviceFinder::searching() const {
    if (!search_) return false;
    std::lock_guard lock(search_->mutex);
    return !search_->done;
}

bool DeviceFinder::waitFor(std::chrono::milliseconds limit) const {
    if (!search_) return false;
    std::unique_lock lock(search_->mutex);
    // The condition is tested before any waiting, so a search that finished earlier gives true at
    // once.
    return search_->finished.wait_for(lock, limit, [this] { return search_->done; });
}

std::optional<FoundDevice> DeviceFinder::take() {
    if (!search_) return std::nullopt;
    std::unique_lock lock(search_->mutex);
    if (!search_->done) return std::nullopt;
    FoundDevice found = std::move(search_->found);
    // Unlocked before the reset, which may drop the last reference and would then destroy a mutex
    // still held.
    lock.unlock();
    search_.reset();
    return found;
}

}  // namespace norv::engine
