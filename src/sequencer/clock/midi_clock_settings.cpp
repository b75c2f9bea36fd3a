#include "sequencer/clock/midi_clock_settings.h"

#include <string>
#include <utility>
#include <vector>

#include "audio/output_stage.h"
#include "input/midi/midi_input.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/scheduler/sync_choice.h"
#include "sequencer/scheduler/transport.h"

namespace norv {

void followSyncChoiceWithMidiClock() {
    SyncChoice& choice = SyncChoice::instance();
    SequencerTransport& transport = SequencerTransport::instance();
    MidiClockSync& clock = transport.midiClock();
    const auto apply = [&choice, &clock] {
        clock.setFollowing(choice.effectiveSource() == SyncSource::MidiClock);
        clock.setSending(choice.sendMidiClock());
    };
    apply();
    // The choice, the transport and its clock live as long as the application.
    static bool connected = false;
    if (std::exchange(connected, true)) return;
    QObject::connect(&choice, &SyncChoice::sourceChanged, &clock, apply);
    QObject::connect(&choice, &SyncChoice::sendMidiClockChanged, &clock, apply);
    QObject::connect(&choice, &SyncChoice::availabilityChanged, &clock, apply);
    QObject::connect(&clock, &MidiClockSync::notice, &transport, &SequencerTransport::syncNotice);
    // Norv's own JACK MIDI input takes a clock even while no other input is listed.
    setMidiInputsHandler([](const std::vector<std::string>& names) {
        const bool none = names.empty() && !outputJackHost();
        SyncChoice::instance().setUnavailableReason(SyncSource::MidiClock,
                                                    none ? std::optional<QString>("no MIDI input") : std::nullopt);
    });
}

}  // namespace norv
