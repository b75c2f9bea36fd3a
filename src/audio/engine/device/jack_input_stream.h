#pragma once
// Capture on JACK, asked directly: the stream's input ports listen to the
// output ports of one client (the "device"), and a client that leaves shows
// as ports with no connection left.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "audio/engine/device/input_devices.h"
#include "audio/engine/device/input_stream.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace norv::engine {

// The clients with audio output ports, in JACK's order, but `ownClient`.
InputListing listJackInputs(const std::string& ownClient);

class JackInputStream final : public InputStream {
public:
    static std::unique_ptr<InputStream> open(const InputRequest& request, InputFailure& failure, std::string& error);
    ~JackInputStream() override;

    void close() override;
    bool running() const override;

private:
    JackInputStream(jack_client_t* client, unsigned channels, std::string deviceName, const InputRequest& request);
    bool listenTo(const std::vector<std::string>& sourcePorts, std::string& error);
    static int onProcess(unsigned frames, void* self);
    static void onShutdown(void* self);

    jack_client_t* client_;
    std::vector<jack_port_t*> ports_;
    const float* planes_[2] = {};
    std::atomic<bool> serverGone_{false};
};

}  // namespace norv::engine
