/*
 * Records incoming MIDI with absolute server frame times and plays a schedule of messages at
 * chosen frames, both inside JACK process callbacks. The recorder's callback fills an array
 * reserved up front and then publishes a count, up to which readers copy. The sender turns the
 * relative frames of a schedule into absolute ones and arms its callback, which writes the
 * messages as their period comes. Ports and callbacks are set before activation, since JACK may
 * call back from then on.
 */
#include "support/jack_midi_clients.h"

#include <jack/midiport.h>

#include <algorithm>
#include <stdexcept>

namespace norv::test {

namespace {

jack_client_t* openClient(const std::string& name) {
    // JackNoStartServer makes the open fail when no server runs, instead of launching one.
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
    if (!client) throw std::runtime_error("no JACK server");
    return client;
}

}  // namespace

JackMidiRecorder::JackMidiRecorder(const std::string& clientName, std::size_t capacity)
    : client_(openClient(clientName)), events_(capacity) {
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackMidiRecorder::process, this);
    jack_set_xrun_callback(
        client_, [](void* self) { static_cast<JackMidiRecorder*>(self)->xruns_.fetch_add(1); return 0; }, this);
    if (!port_ || jack_activate(client_) != 0) {
        // The destructor does not run when a constructor throws, so the client is closed here.
        jack_client_close(client_);
        throw std::runtime_error("cannot start the MIDI recorder");
    }
}

JackMidiRecorder::~JackMidiRecorder() {
    jack_deactivate(client_);
    jack_client_close(client_);
}

bool JackMidiRecorder::connectFrom(const std::string& source) {
    return jack_connect(client_, source.c_str(), jack_port_name(port_)) == 0;
}

std::vector<TimedMidi> JackMidiRecorder::events() const {
    return {events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count())};
}

int JackMidiRecorder::process(jack_nframes_t frames, void* self) {
    auto* r = static_cast<JackMidiRecorder*>(self);
    void* buffer = jack_port_get_buffer(r->port_, frames);
    const jack_nframes_t start = jack_last_frame_time(r->client_);
    std::size_t n = r->count_.load(std::memory_order_relaxed);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count && n < r->events_.size(); ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
        TimedMidi& m = r->events_[n++];
        m.frame = start + event.time;
        // Longer messages are cut to what an entry holds: a 6-byte SysEx is kept as its first 3
        // bytes with size 3.
        m.size = static_cast<std::uint8_t>(std::min<std::size_t>(event.size, 3));
        std::copy_n(event.buffer, m.size, m.bytes.begin());
    }
    // Stored after the entries are written; the release pairs with the acquire in count(), so
    // events() copies finished entries.
    r->count_.store(n, std::memory_order_release);
    return 0;
}

JackMidiScheduleSender::JackMidiScheduleSender(const std::string& clientName, const std::string& portName)
    : client_(openClient(clientName)) {
    port_ = jack_port_register(client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackMidiScheduleSender::process, this);
    if (!port_ || jack_activate(client_) != 0) {
        jack_client_close(client_);
        throw std::runtime_error("cannot start the MIDI sender");
    }
}

JackMidiScheduleSender::~JackMidiScheduleSender() {
    jack_deactivate(client_);
    jack_client_close(client_);
}

std::uint64_t JackMidiScheduleSender::send(std::vector<TimedMidi> schedule, std::uint64_t lead) {
    armed_.store(false, std::memory_order_release);
    const std::uint64_t origin = jack_frame_time(client_) + lead;
    for (TimedMidi& m : schedule) m.frame += origin;
    schedule_ = std::move(schedule);
    next_.store(0, std::memory_order_relaxed);
    // Arming comes last, so a callback that sees the flag set also sees the new schedule and the
    // reset index.
    armed_.store(true, std::memory_order_release);
    return origin;
}

// Frame times are 32-bit on the server: compared as differences.
int JackMidiScheduleSender::process(jack_nframes_t frames, void* self) {
    auto* s = static_cast<JackMidiScheduleSender*>(self);
    void* buffer = jack_port_get_buffer(s->port_, frames);
    jack_midi_clear_buffer(buffer);
    if (!s->armed_.load(std::memory_order_acquire)) return 0;
    const jack_nframes_t start = jack_last_frame_time(s->client_);
    std::size_t n = s->next_.load(std::memory_order_relaxed);
    while (n < s->schedule_.size()) {
        const TimedMidi& m = s->schedule_[n];
        // The subtraction wraps modulo 2^32, so it works across the overflow of the server's
        // clock: with start 4294967200 and a message at 4294967396, the low 32 bits are 100 and
        // the offset comes out as 196.
        const auto offset = static_cast<std::int32_t>(static_cast<jack_nframes_t>(m.frame) - start);
        if (offset >= static_cast<std::int32_t>(frames)) break;
        // A message whose frame has already passed has a negative offset and goes out at the first
        // frame of this period.
        jack_midi_event_write(buffer, static_cast<jack_nframes_t>(std::max(offset, 0)), m.bytes.data(), m.size);
        ++n;
    }
    s->next_.store(n, std::memory_order_release);
    return 0;
}

}  // namespace norv::test
