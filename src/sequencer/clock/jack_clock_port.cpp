/*
 * Carries clock messages from the placing thread to JACK's MIDI output. Placing pushes into a
 * queue; each period moves the queue into a list ordered by time, then writes those due before the
 * period's end at their frame within it.
 */
#include "sequencer/clock/jack_clock_port.h"

#include <jack/midiport.h>

#include <algorithm>

#include "audio/engine/render/render_quantum.h"
#include "audio/engine/render/spsc_queue.h"
#include "io/log.h"
#include "sequencer/clock/clock_due_list.h"

namespace norv {

struct JackClockPort::Reader final : engine::JackPeriodReader {
    engine::SpscQueue<ClockMessage> placed{1024};
    ClockDueList due;

    void readPeriod(const engine::JackPeriod& period, std::span<void* const> buffers) noexcept override {
        void* buffer = buffers[0];
        // JACK requires an output MIDI buffer to be cleared in each cycle before events are
        // written.
        jack_midi_clear_buffer(buffer);
        // Room is checked before taking a message, so one that does not fit waits in the queue and
        // is not lost.
        while (!due.full()) {
            const std::optional<ClockMessage> message = placed.pop();
            if (!message) break;
            due.add(*message);
        }
        // Without an output position no message can be given a frame, so they stay in the list for
        // a later period.
        if (period.outputFrame < 0) return;
        const std::int64_t end = period.outputFrame + period.frames;
        jack_nframes_t last = 0;
        due.takeDue([&](const ClockMessage& m) { return engine::timeToFrame(m.when, period.sampleRate) < end; },
                    [&](const ClockMessage& m) {
                        const std::int64_t frame = engine::timeToFrame(m.when, period.sampleRate) - period.outputFrame;
                        // Late messages go out at frame 0, and no event gets a frame before the
                        // previous one, as JACK demands. In a period starting at 48000, a message
                        // for 47990 lands on 0 and one for 48100 on 100.
                        last = std::max(last, static_cast<jack_nframes_t>(std::max<std::int64_t>(frame, 0)));
                        jack_midi_event_write(buffer, last, m.bytes.data(), m.size);
                    });
    }
};

JackClockPort::JackClockPort(std::shared_ptr<engine::JackClientHost> host)
    : host_(std::move(host)), reader_(std::make_unique<Reader>()) {
    host_->attach(*reader_, {{kClockOutPortName, /*midi=*/true, /*input=*/false}});
}

// Runs while the reader still exists, as members are destroyed after this body.
JackClockPort::~JackClockPort() { host_->detach(*reader_); }

void JackClockPort::place(const ClockMessage& message) {
    if (!reader_->placed.push(message)) logError("MIDI clock:", "a message was dropped: the output queue was full");
}

}  // namespace norv
