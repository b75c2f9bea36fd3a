/*
 * Plays a fixed signal in a loop from a JACK process callback, and generates signals for such use.
 * One frame counter drives all channels: the callback reads it to find its place, fills the port
 * buffers and then advances it, so the channels stay aligned. Signal and ports are set before
 * activation and not changed afterwards, which lets the callback read them without a lock.
 */
#include "support/jack_source.h"

#include <jack/jack.h>

namespace norv::test {

JackSource::JackSource(const std::string& name, std::vector<std::vector<float>> signal) : signal_(std::move(signal)) {
    jack_status_t status{};
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client_) {
        error_ = "cannot open JACK client (status " + std::to_string(static_cast<int>(status)) + ")";
        return;
    }
    for (std::size_t c = 0; c < signal_.size(); ++c) {
        const std::string port = "out_" + std::to_string(c + 1);
        ports_.push_back(jack_port_register(client_, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    }
    jack_set_process_callback(client_, &JackSource::onProcess, this);
    if (jack_activate(client_) != 0) {
        error_ = "cannot activate JACK client";
        jack_client_close(client_);
        // A null client_ makes ok() false and keeps the destructor from closing the client a
        // second time.
        client_ = nullptr;
    }
}

JackSource::~JackSource() {
    if (!client_) return;
    jack_deactivate(client_);
    jack_client_close(client_);
}

std::string JackSource::clientName() const { return client_ ? jack_get_client_name(client_) : ""; }

unsigned JackSource::captureLatencyOf(const std::string& port) const {
    jack_port_t* p = client_ ? jack_port_by_name(client_, port.c_str()) : nullptr;
    if (!p) return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(p, JackCaptureLatency, &range);
    return range.max;
}

std::vector<std::string> JackSource::listeners() const {
    std::vector<std::string> names;
    if (ports_.empty()) return names;
    // JACK returns null for a port without connections; otherwise the array belongs to the caller
    // and is released with jack_free.
    const char** connections = jack_port_get_connections(ports_[0]);
    for (std::size_t i = 0; connections && connections[i]; ++i) names.emplace_back(connections[i]);
    if (connections) jack_free(connections);
    return names;
}

int JackSource::onProcess(unsigned frames, void* self) {
    auto* source = static_cast<JackSource*>(self);
    const std::uint64_t at = source->played_.load(std::memory_order_relaxed);
    for (std::size_t c = 0; c < source->ports_.size(); ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(source->ports_[c], frames));
        const std::vector<float>& channel = source->signal_[c];
        // With a 1000-frame channel, at = 960 and a 64-frame period, 40 frames come from 960 to
        // 999 and 24 from the channel's start.
        for (unsigned i = 0; i < frames; ++i) out[i] = channel[(at + i) % channel.size()];
    }
    source->played_.store(at + frames, std::memory_order_release);
    return 0;
}

std::vector<float> distinctSignal(std::size_t frames, std::uint32_t seed) {
    std::vector<float> signal(frames);
    std::uint32_t x = seed;
    for (float& v : signal) {
        x = x * 1664525u + 1013904223u;
        // The shift drops the lowest bits, which repeat quickly in a generator modulo 2^32. The
        // remainder is at most 52428, which keeps the magnitude just under 0.9.
        const float magnitude = 0.1f + static_cast<float>((x >> 8) % 52429u) / 65536.0f;  // up to 0.9
        v = (x & 0x80000000u) ? -magnitude : magnitude;
    }
    return signal;
}

}  // namespace norv::test
