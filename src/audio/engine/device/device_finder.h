#pragma once
// Looks for a real output device on a thread of its own, so a sound system
// that does not answer (a stopped server, a hung driver) never holds up the
// caller. One search at a time; a search nobody waits for any more finishes
// on its own thread and its result is discarded there.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine/device/audio_device.h"
#include "audio/engine/device/jack_client_host.h"
#include "audio/engine/device/rtaudio_device.h"

namespace norv::engine {

struct DeviceRequest {
    std::vector<DeviceApi> apis;  // tried in this order
    unsigned bufferFrames = 256;
    std::string clientName;
    // The program's JACK client, which JACK devices open (again).
    std::shared_ptr<JackClientHost> jack;
};

struct FoundDevice {
    std::unique_ptr<AudioDevice> device;  // null when no API gave one
    std::string failures;                 // why the APIs before it (or all of them) gave none
};

class DeviceFinder {
public:
    explicit DeviceFinder(DeviceRequest request) : request_(std::move(request)) {}
    DeviceFinder(const DeviceFinder&) = delete;
    DeviceFinder& operator=(const DeviceFinder&) = delete;

    // Starts a search unless one is under way or its result not yet taken.
    // A search first closes the devices retired before it started: a JACK
    // client of a server that went away must be closed before another opens.
    void start();
    // Hands over a device that is given up, to be closed by the next search
    // (or with the finder).
    void retire(std::unique_ptr<AudioDevice> device) { retired_.push_back(std::move(device)); }
    // True while a started search has not finished.
    bool searching() const;
    // Waits for the search under way to finish, at most `limit`; true when it has.
    bool waitFor(std::chrono::milliseconds limit) const;
    // The result of the finished search, once; nothing while it runs or when none was started.
    std::optional<FoundDevice> take();

private:
    struct Search;
    DeviceRequest request_;
    std::shared_ptr<Search> search_;
    std::vector<std::unique_ptr<AudioDevice>> retired_;
};

}  // namespace norv::engine
