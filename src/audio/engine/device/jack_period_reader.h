#pragma once
// Something besides the output that runs once a period in the program's JACK
// client (MIDI input today): it names the ports it needs, which every client
// the program opens registers for it, and is called from the client's process
// callback before the output is rendered.
#include <cstdint>
#include <span>
#include <string>

typedef struct _jack_client jack_client_t;

namespace norv::engine {

struct JackPortSpec {
    std::string name;  // the short name, "midi_in"
    bool midi = false;  // else audio
    bool input = true;  // else output
};

struct JackPeriod {
    unsigned frames = 0;
    double sampleRate = 0;
    // The frame of the context's clock this period's output starts at; -1
    // while no context renders through the client.
    std::int64_t outputFrame = -1;
    // The client calling, for queries of this cycle (the transport's position).
    jack_client_t* client = nullptr;
};

class JackPeriodReader {
public:
    // On JACK's process thread: never locks, waits, allocates or frees.
    // `buffers` holds the buffers of the reader's ports in the order it named them.
    virtual void readPeriod(const JackPeriod& period, std::span<void* const> buffers) noexcept = 0;

protected:
    ~JackPeriodReader() = default;
};

}  // namespace norv::engine
