/*
 * Test threads hand MIDI messages to the JACK process callback, which writes them to the output
 * port. send() queues through a lock-free ring buffer and returns without waiting for a cycle,
 * while sendInOneCycle() passes a whole batch through timed_ and waits until a cycle has taken it.
 * The flag timedPending_ says who may touch the batch: the caller while it is false, the callback
 * while it is true.
 */
#include "support/virtual_midi_controller.h"

#include <jack/midiport.h>

#include <stdexcept>
#include <algorithm>
#include <chrono>
#include <thread>

namespace norv::test {

VirtualMidiController::VirtualMidiController(const std::string& clientName, const std::string& portName) {
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    if (!client_) throw std::runtime_error("no JACK server");
    pending_ = jack_ringbuffer_create(64 * 1024);
    port_ = jack_port_register(client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Set before activation, as JACK accepts a process callback only on an inactive client; the
    // ring and the port it uses exist by then.
    jack_set_process_callback(client_, &VirtualMidiController::process, this);
    if (!port_ || jack_activate(client_) != 0) {
        // The destructor does not run when the constructor throws, so the client and the ring are
        // released here, the client first because its callback reads the ring.
        jack_client_close(client_);
        jack_ringbuffer_free(pending_);
        throw std::runtime_error("cannot create the JACK MIDI port " + portName);
    }
}

VirtualMidiController::~VirtualMidiController() {
    jack_deactivate(client_);
    jack_client_close(client_);
    jack_ringbuffer_free(pending_);
}

void VirtualMidiController::addAlias(const std::string& alias) {
    if (jack_port_set_alias(port_, alias.c_str()) != 0) throw std::runtime_error("cannot set the alias " + alias);
}

void VirtualMidiController::send(const std::vector<unsigned char>& message) {
    // The length travels in one byte, hence 255 at most; a length of zero would be a record
    // without an event.
    if (message.empty() || message.size() > 255) throw std::invalid_argument("message size");
    // Length byte and message are published in one write, so the reader never sees half.
    std::vector<char> record{static_cast<char>(message.size())};
    record.insert(record.end(), message.begin(), message.end());
    while (jack_ringbuffer_write_space(pending_) < record.size()) std::this_thread::yield();
    jack_ringbuffer_write(pending_, record.data(), record.size());
}

std::optional<unsigned> VirtualMidiController::sendInOneCycle(const std::vector<Timed>& messages) {
    if (messages.size() > kMaxTimed) throw std::invalid_argument("too many messages");
    std::copy(messages.begin(), messages.end(), timed_.begin());
    timedCount_ = messages.size();
    // The release makes the messages and their count visible to the callback before it sees the
    // flag.
    timedPending_.store(true, std::memory_order_release);
    // Gives up after 1000 sleeps of 1 ms, so a server that runs no cycles cannot hang the test.
    for (int i = 0; i < 1000 && timedPending_.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (timedPending_.exchange(false)) return std::nullopt;
    // The first frame of the cycle that took the batch: with 48000 here, a message at offset 64
    // lies at frame 48064.
    return timedFrame_.load(std::memory_order_acquire);
}

int VirtualMidiController::process(jack_nframes_t frames, void* self) {
    auto* c = static_cast<VirtualMidiController*>(self);
    void* buffer = jack_port_get_buffer(c->port_, frames);
    // JACK wants the buffer cleared in each cycle, or events of an earlier one could go out again.
    jack_midi_clear_buffer(buffer);
    if (c->timedPending_.load(std::memory_order_acquire)) {
        for (std::size_t i = 0; i < c->timedCount_; ++i)
            jack_midi_event_write(buffer, c->timed_[i].offset, c->timed_[i].message.data(), 3);
        // Stored before the flag falls, so the waiting caller reads the frame of its own batch.
        c->timedFrame_.store(jack_last_frame_time(c->client_), std::memory_order_release);
        c->timedPending_.store(false, std::memory_order_release);
    }
    unsigned char size;
    // The length is only peeked at, so a record that finds no room stays whole in the ring.
    while (jack_ringbuffer_peek(c->pending_, reinterpret_cast<char*>(&size), 1) == 1) {
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size);
        if (!event) break;  // the cycle's buffer is full: the rest goes out next cycle
        jack_ringbuffer_read_advance(c->pending_, 1);
        jack_ringbuffer_read(c->pending_, reinterpret_cast<char*>(event), size);
    }
    return 0;
}

}  // namespace norv::test
