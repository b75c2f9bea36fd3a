/*
 * Lists and opens ALSA sequencer ports through RtMidi. One long-lived RtMidiIn serves only to scan
 * the port list, while each opened port gets its connection from openRtMidiInput().
 */
#include "input/midi/alsa_midi_backend.h"

#include "io/log.h"
#include "input/midi/midi_port_names.h"
#include "input/midi/rtmidi_input.h"

#include <unistd.h>

namespace norv {

namespace {

class AlsaMidiBackend : public MidiBackend {
public:
    AlsaMidiBackend() : scanner_(RtMidi::LINUX_ALSA, kMidiClientName) {
        // With a callback set, RtMidi reports errors here instead of throwing. A failure in the
        // constructor of scanner_ comes earlier, so it still throws, and connectAlsaMidi() catches
        // it.
        scanner_.setErrorCallback([](RtMidiError::Type, const std::string& text, void*) { logError("MIDI error:", text); });
    }

    std::vector<MidiPortInfo> listDevicePorts() override {
        std::vector<MidiPortInfo> ports;
        const unsigned count = scanner_.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            const std::string id = scanner_.getPortName(i);
            const MidiPortName name = splitAlsaPortName(id);
            // The name comes back empty when the port vanished after the count was taken.
            if (!id.empty() && isDevicePort(name)) ports.push_back({id, deviceDisplayName(name), alsaSequencerAddress(id)});
        }
        return ports;
    }

    std::unique_ptr<MidiInputConnection> open(const MidiPortInfo& port, MidiMessageSink& sink) override {
        return openRtMidiInput(RtMidi::LINUX_ALSA, port.id, sink);
    }

private:
    RtMidiIn scanner_;
};

}  // namespace

std::unique_ptr<MidiBackend> connectAlsaMidi() {
    // Without the sequencer device there is nothing to try (and ALSA would only complain).
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
    try {
        return std::make_unique<AlsaMidiBackend>();
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

}  // namespace norv
