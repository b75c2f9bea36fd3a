/*
 * Raw ALSA and JACK port names become a client and port pair, pairs that are no devices are sorted
 * out, and the rest get a display name. Both splitters yield the MidiPortName that isDevicePort
 * and deviceDisplayName take, so pairs expected from the splitters return as their inputs.
 */
#include "input/midi/midi_port_names.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(MidiPortNames, AlsaNamesLoseTheirAddress) {
    EXPECT_EQ(splitAlsaPortName("nanoKEY2:nanoKEY2 MIDI 1 20:0"), (MidiPortName{"nanoKEY2", "nanoKEY2 MIDI 1"}));
    EXPECT_EQ(splitAlsaPortName("VMPK Output:out 128:0"), (MidiPortName{"VMPK Output", "out"}));
    // The cut is at the first colon, so the port keeps its leading space and its own colon.
    EXPECT_EQ(splitAlsaPortName("Synth: Port 2: A 130:1"), (MidiPortName{"Synth", " Port 2: A"}));
}

TEST(MidiPortNames, JackNamesSplitAtTheFirstColon) {
    EXPECT_EQ(splitJackPortName("Test Controller:keys"), (MidiPortName{"Test Controller", "keys"}));
    EXPECT_EQ(splitJackPortName("a2j:Midi Through [14] (capture): Midi Through Port-0"),
              (MidiPortName{"a2j", "Midi Through [14] (capture): Midi Through Port-0"}));
    EXPECT_EQ(splitJackPortName("nocolon"), (MidiPortName{"", "nocolon"}));
}

// A client counts as ours by its exact name or with a dash and number after it. Midi Through is
// matched in either case, and in the port when a2j is the client.
TEST(MidiPortNames, OwnPortsAndMidiThroughAreNotDevices) {
    struct Case {
        MidiPortName name;
        bool device;
    };
    const Case cases[] = {
        {{"nanoKEY2", "nanoKEY2 MIDI 1"}, true},
        {{"Test Controller", "keys"}, true},
        {{"Norv MIDI Pads", "out"}, true},  // another program whose name merely starts like ours
        {{"Norv MIDI", "in"}, false},
        {{"Norv MIDI-01", "in"}, false},
        {{"Norv MIDI-12", "in"}, false},
        {{"Midi Through", "Midi Through Port-0"}, false},
        {{"a2j", "Midi Through [14] (capture): Midi Through Port-0"}, false},
        {{"MIDI THROUGH", "port"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isDevicePort(c.name), c.device) << c.name.client << ":" << c.name.port;
}

TEST(MidiPortNames, PortNamedAfterItsClientShowsThePortOnly) {
    // The port already begins with the client name, so a prefix would repeat it.
    EXPECT_EQ(deviceDisplayName({"nanoKEY2", "nanoKEY2 MIDI 1"}), "nanoKEY2 MIDI 1");
    EXPECT_EQ(deviceDisplayName({"VMPK Output", "out"}), "VMPK Output:out");
    EXPECT_EQ(deviceDisplayName({"", "lonely"}), "lonely");
}

}  // namespace
}  // namespace norv
