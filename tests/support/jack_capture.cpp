/*
 * Records the input ports of a JACK client into buffers allocated in full beforehand, so the
 * process callback only copies. The callback runs on JACK's thread and shares atomics with the
 * test: `recording_` switches it on and off, and `recorded_` tells how many frames are ready to
 * read. A client that could not be opened or activated leaves `client_` null and a text in
 * `error_`, and the methods that ask JACK for something then return 0 or nothing.
 */
#include "support/jack_capture.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace norv::test {

JackCapture::JackCapture(const std::string& name, unsigned channels, std::size_t capacityFrames)
    : data_(channels, std::vector<float>(capacityFrames, 0.0f)) {
    jack_status_t status{};
    // Without a running server this fails instead of launching one.
    client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client_) {
        error_ = "cannot open JACK client (status " + std::to_string(static_cast<int>(status)) + ")";
        return;
    }
    for (unsigned c = 0; c < channels; ++c) {
        const std::string port = "in_" + std::to_string(c + 1);
        ports_.push_back(jack_port_register(client_, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }
    // JACK wants callbacks set before activation, since they may be called as soon as the client
    // is active.
    jack_set_process_callback(client_, &JackCapture::onProcess, this);
    jack_set_xrun_callback(client_, &JackCapture::onXrun, this);
    if (jack_activate(client_) != 0) {
        error_ = "cannot activate JACK client";
        jack_client_close(client_);
        // Null tells the destructor that there is nothing left to close.
        client_ = nullptr;
    }
}

JackCapture::~JackCapture() {
    if (!client_) return;
    jack_deactivate(client_);
    jack_client_close(client_);
}

double JackCapture::sampleRate() const { return client_ ? jack_get_sample_rate(client_) : 0; }

std::string JackCapture::clientName() const { return client_ ? jack_get_client_name(client_) : ""; }

int JackCapture::connectFrom(const std::string& client) {
    if (!client_) return 0;
    // The anchor and colon keep "synth" from also matching "synth2:out". The name is used as a
    // regular expression, so special characters in it count as such.
    const std::string pattern = "^" + client + ":";
    const char** outputs = jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (!outputs) return 0;
    int connected = 0;
    // Ports are paired in order, and surplus ones on either side stay unconnected.
    for (std::size_t i = 0; outputs[i] && i < ports_.size(); ++i)
        if (jack_connect(client_, outputs[i], jack_port_name(ports_[i])) == 0) ++connected;
    jack_free(outputs);
    return connected;
}

std::vector<std::string> JackCapture::outputPortsOf(const std::string& client) const {
    std::vector<std::string> names;
    if (!client_) return names;
    const std::string pattern = "^" + client + ":";
    const char** ports = jack_get_ports(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    for (std::size_t i = 0; ports && ports[i]; ++i) names.emplace_back(ports[i]);
    if (ports) jack_free(ports);
    return names;
}

std::vector<std::string> JackCapture::connectionsOf(const std::string& port) const {
    std::vector<std::string> names;
    jack_port_t* p = client_ ? jack_port_by_name(client_, port.c_str()) : nullptr;
    if (!p) return names;
    const char** connections = jack_port_get_all_connections(client_, p);
    for (std::size_t i = 0; connections && connections[i]; ++i) names.emplace_back(connections[i]);
    if (connections) jack_free(connections);
    return names;
}

void JackCapture::start() {
    recording_.store(false);
    recorded_.store(0);
    xruns_.store(0);
    // Recording is switched on last; before the counters are cleared, a period could land at the
    // old position.
    recording_.store(true);
}

void JackCapture::stop() { recording_.store(false); }

bool JackCapture::waitForFrames(std::size_t frames, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Recording ends at the buffers' capacity, so asking for more frames than that waits out the
    // whole limit.
    while (recordedFrames() < frames) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<float> JackCapture::channel(unsigned c) const {
    const std::size_t n = recordedFrames();
    return {data_.at(c).begin(), data_.at(c).begin() + static_cast<std::ptrdiff_t>(n)};
}

int JackCapture::onProcess(unsigned frames, void* self) {
    auto* capture = static_cast<JackCapture*>(self);
    if (!capture->recording_.load(std::memory_order_acquire)) return 0;
    const std::size_t at = capture->recorded_.load(std::memory_order_relaxed);
    // The start time is stored before `recorded_` is raised, so it is there once frames are
    // reported.
    if (at == 0) capture->firstFrame_.store(jack_last_frame_time(capture->client_), std::memory_order_release);
    const std::size_t capacity = capture->data_.empty() ? 0 : capture->data_[0].size();
    // The last period is cut to fit: at frame 900 of 1000, a period of 256 stores 100 and
    // recording ends.
    const std::size_t n = std::min<std::size_t>(frames, capacity - at);
    for (std::size_t c = 0; c < capture->ports_.size(); ++c) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(capture->ports_[c], frames));
        std::memcpy(capture->data_[c].data() + at, in, sizeof(float) * n);
    }
    // Released after the copying, so a reader that acquires the new count also sees the samples it
    // covers.
    capture->recorded_.store(at + n, std::memory_order_release);
    if (at + n == capacity) capture->recording_.store(false);
    return 0;
}

int JackCapture::onXrun(void* self) {
    auto* capture = static_cast<JackCapture*>(self);
    // Dropouts outside a recording are not counted.
    if (capture->recording_.load(std::memory_order_acquire)) capture->xruns_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

}  // namespace norv::test
