/*
 * Hosts the MIDI service on the user-interface thread and hands what it reports to the registered
 * handlers. The worker fills the event queue, whose descriptor wakes a socket notifier;
 * deliverEvents() then takes everything at once. Status changes go to the status line and the
 * inputs handler, messages through playedMessages() to handleMidiMessage(). Only one host exists
 * at a time.
 */
#include "input/midi/midi_input.h"

#include "input/midi/midi_event_queue.h"
#include "input/midi/midi_input_service.h"
#include "audio/output_stage.h"
#include "input/midi/midi_message.h"
#include "input/midi/midi_note_batch.h"
#include "input/midi/midi_status_display.h"
#include "input/midi/system_midi.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

namespace norv {

namespace {

MidiNoteHandler noteHandler;
MidiClockHandler clockHandler;
MidiInputsHandler inputsHandler;

// Owns the service and the queue that brings its events to the
// user-interface thread, which the queue's wake descriptor wakes. A child of
// the application, so it goes away with it.
class MidiInputHost : public QObject {
public:
    explicit MidiInputHost(MidiBackendConnector connectSystems)
        : QObject(QCoreApplication::instance()),
          wake_(events_.wakeDescriptor(), QSocketNotifier::Read, this),
          service_(std::make_unique<MidiInputService>(std::move(connectSystems), events_)) {
        connect(&wake_, &QSocketNotifier::activated, this, [this] { deliverEvents(); });
    }

    // The service stops before the queue it pushes to is destroyed.
    ~MidiInputHost() override { service_.reset(); }

private:
    void deliverEvents() {
        std::vector<MidiMessageArrived> messages;
        for (auto& event : events_.takeAll()) {
            // Messages are gathered so that playedMessages() sees the whole batch, while status
            // changes act at once.
            if (auto* message = std::get_if<MidiMessageArrived>(&event)) messages.push_back(std::move(*message));
            else std::visit([](auto& e) { deliver(e); }, event);
        }
        for (const BatchMessage& played : playedMessages(std::move(messages)))
            handleMidiMessage(played.message.bytes, played.timing);
    }
    static void deliver(const MidiUnavailable&) {
        showMidiStatus(midiStatusView(MidiAccess::Failed, {}));
        if (inputsHandler) inputsHandler({});
    }
    static void deliver(const MidiDevicesChanged& e) {
        showMidiStatus(midiStatusView(MidiAccess::Granted, e.names));
        if (inputsHandler) inputsHandler(e.names);
    }
    // Needed only so that std::visit has an overload for every alternative; deliverEvents() takes
    // the messages out beforehand.
    static void deliver(const MidiMessageArrived&) {}

    // Declared first because the notifier and the service both use the queue while they are
    // constructed.
    MidiEventQueue events_;
    QSocketNotifier wake_;
    std::unique_ptr<MidiInputService> service_;
};

// Becomes null when the host is destroyed, also when the application deletes it as a child, so a
// later shutdownMIDI() deletes nothing twice.
QPointer<MidiInputHost> host;

}  // namespace

void setMidiNoteHandler(MidiNoteHandler handler) { noteHandler = std::move(handler); }
void setMidiClockHandler(MidiClockHandler handler) { clockHandler = std::move(handler); }
void setMidiInputsHandler(MidiInputsHandler handler) { inputsHandler = std::move(handler); }

void initMIDI() {
    // outputJackHost() is called here, on the caller's thread; the connector itself runs later on
    // the service's worker.
    initMIDI([jack = outputJackHost()] { return connectSystemMidi(jack); });
}

void initMIDI(MidiBackendConnector connect) {
    // The old host goes first, which joins its worker and closes its ports before new ones are
    // opened.
    shutdownMIDI();
    showMidiStatus(midiStatusView(MidiAccess::Pending, {}));
    host = new MidiInputHost(std::move(connect));
}

void shutdownMIDI() { delete host.data(); }

void handleMidiMessage(std::span<const unsigned char> message, const MidiNoteTiming& timing) {
    flashMidiDot();
    // Notes are tested first; a message that is neither a channel-1 note nor a clock message only
    // flashes the dot.
    if (auto note = channelOneNote(message); note && noteHandler) noteHandler(note->note, note->velocity, timing);
    else if (clockHandler && isClockMessage(message)) clockHandler(message, timing.when);
}

}  // namespace norv
