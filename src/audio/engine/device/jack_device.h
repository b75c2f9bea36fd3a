#pragma once
// Output to a JACK server through a client of the program's own, the one
// JackClientHost keeps: two output ports, the attached readers' ports, and a
// process callback that runs the readers and then renders the period.
#include <array>
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/engine/device/audio_device.h"
#include "audio/engine/device/jack_client_host.h"

#include <jack/types.h>

namespace norv::engine {

class JackDevice final : public AudioDevice {
public:
    // Opens the host's client on the server JACK_DEFAULT_SERVER names (never
    // starting one); null, with the reason in `error`, when no server answers
    // or the name is still held by a client that has not gone yet.
    static std::unique_ptr<JackDevice> open(std::shared_ptr<JackClientHost> host, std::string& error);
    ~JackDevice() override;

    double sampleRate() const override { return sampleRate_; }
    unsigned outputChannels() const override { return kChannels; }
    unsigned bufferFrames() const override { return bufferFrames_; }
    std::string description() const override { return description_; }
    std::string apiName() const override { return "JACK"; }
    bool streamAlive() const override { return !serverGone_.load(std::memory_order_acquire); }
    void rememberConnections() override;

private:
    friend class JackClientHost;
    static constexpr unsigned kChannels = 2;
    static constexpr std::size_t kMaxReaders = 4;
    static constexpr std::size_t kMaxReaderPorts = 4;

    struct ReaderSlot {
        std::atomic<JackPeriodReader*> reader{nullptr};  // published once its ports are set
        std::array<jack_port_t*, kMaxReaderPorts> ports{};
        std::array<void*, kMaxReaderPorts> buffers{};
        std::size_t count = 0;
    };

    JackDevice(std::shared_ptr<JackClientHost> host, jack_client_t* client);
    void startStream() override;
    // Under the host's lock.
    bool addReader(JackPeriodReader& reader, const std::vector<JackPortSpec>& ports);
    void removeReader(JackPeriodReader& reader);
    JackClientHost::Connections connections() const;

    static int onProcess(unsigned frames, void* self);
    static void onShutdown(jack_status_t, const char*, void* self);
    static void onConnect(unsigned, unsigned, int, void* self);

    std::shared_ptr<JackClientHost> host_;
    jack_client_t* client_;
    double sampleRate_ = 0;
    unsigned bufferFrames_ = 0;
    std::string description_;
    std::array<jack_port_t*, kChannels> outputs_{};
    std::array<float*, kChannels> planes_{};
    std::array<ReaderSlot, kMaxReaders> readers_;
    std::atomic<int> readingPeriod_{0};
    std::atomic<bool> serverGone_{false};
    std::atomic<bool> connectionsChanged_{true};
};

}  // namespace norv::engine
