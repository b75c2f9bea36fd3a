// Devices listed under several MIDI systems are found by their underlying
// port and kept once, from port tables as the systems list them.
#include "input/midi/midi_device_ports.h"
#include "input/midi/midi_port_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norv {
namespace {

struct JackPortRow {
    std::string name;
    std::vector<std::string> aliases;
};

constexpr std::size_t kAlsa = 0, kJack = 1;

// The ALSA sequencer's ports as RtMidi lists them, then a JACK server's ports,
// both through the same steps as the program's MIDI systems.
std::vector<ListedPort> listBoth(const std::vector<std::string>& alsa, const std::vector<JackPortRow>& jack) {
    std::vector<ListedPort> ports;
    for (const auto& id : alsa) ports.push_back({kAlsa, {id, deviceDisplayName(splitAlsaPortName(id)), alsaSequencerAddress(id)}});
    for (const auto& row : jack) ports.push_back({kJack, describeJackPort(row.name, row.aliases)});
    return ports;
}

std::vector<std::string> shown(const std::vector<ListedPort>& ports) {
    std::vector<std::string> out;
    for (const auto& p : ports) out.push_back((p.system == kAlsa ? "alsa " : "jack ") + p.port.name);
    return out;
}

// A PipeWire session: every ALSA sequencer port appears again under the
// "Midi-Bridge" client, with the sequencer address in its first alias.
const std::vector<std::string> kAlsaPorts = {
    "nanoKEY2:nanoKEY2 MIDI 1 20:0",
    "Launchpad:Launchpad MIDI 1 24:0",
    "Launchpad:Launchpad MIDI 2 24:1",
    "VMPK Output:out 128:0",
};
const std::vector<JackPortRow> kPipeWireJackPorts = {
    {"Midi-Bridge:nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1",
     {"alsa:seq:default:client_20:capture_0", "nanoKEY2:nanoKEY2 MIDI 1"}},
    {"Midi-Bridge:Launchpad 2:(capture_0) Launchpad MIDI 1",
     {"alsa:seq:default:client_24:capture_0", "Launchpad:Launchpad MIDI 1"}},
    {"Midi-Bridge:Launchpad 2:(capture_1) Launchpad MIDI 2",
     {"alsa:seq:default:client_24:capture_1", "Launchpad:Launchpad MIDI 2"}},
    {"Midi-Bridge:VMPK Output:(capture_0) out", {"alsa:seq:default:client_128:capture_0", "VMPK Output:out"}},
    {"Test Controller:keys", {}},
};

TEST(MidiDevicePorts, PipeWireBridgedPortsAreKeptOnceUnderTheSequencer) {
    EXPECT_EQ(shown(onePortPerDevice(listBoth(kAlsaPorts, kPipeWireJackPorts))),
              (std::vector<std::string>{"alsa nanoKEY2 MIDI 1", "alsa Launchpad MIDI 1", "alsa Launchpad MIDI 2",
                                        "alsa VMPK Output:out", "jack Test Controller:keys"}));
}

TEST(MidiDevicePorts, WithoutTheSequencerTheBridgedPortsShowTheirDeviceNames) {
    EXPECT_EQ(shown(onePortPerDevice(listBoth({}, kPipeWireJackPorts))),
              (std::vector<std::string>{"jack nanoKEY2 MIDI 1", "jack Launchpad MIDI 1", "jack Launchpad MIDI 2",
                                        "jack VMPK Output:out", "jack Test Controller:keys"}));
}

TEST(MidiDevicePorts, ADeviceUnpluggedFromOneSystemIsKeptFromTheOther) {
    const std::vector<std::string> alsaWithoutNano(kAlsaPorts.begin() + 1, kAlsaPorts.end());
    EXPECT_EQ(shown(onePortPerDevice(listBoth(alsaWithoutNano, kPipeWireJackPorts))),
              (std::vector<std::string>{"alsa Launchpad MIDI 1", "alsa Launchpad MIDI 2", "alsa VMPK Output:out",
                                        "jack nanoKEY2 MIDI 1", "jack Test Controller:keys"}));
}

TEST(MidiDevicePorts, PortsWithoutAnUnderlyingPortAreAllKept) {
    const std::vector<ListedPort> ports = {
        {kAlsa, {"a", "Keys", ""}}, {kJack, {"a", "Keys", ""}}, {kJack, {"b", "Pads", ""}}};
    EXPECT_EQ(onePortPerDevice(ports), ports);
}

TEST(MidiDevicePorts, DeviceKeys) {
    EXPECT_EQ(alsaSequencerAddress("nanoKEY2:nanoKEY2 MIDI 1 20:0"), "20:0");
    EXPECT_EQ(alsaSequencerAddress("Synth: Port 2: A 130:11"), "130:11");
    EXPECT_EQ(alsaSequencerAddress("no address"), "");

    struct Case {
        JackPortRow row;
        std::string device;
        std::string name;
    };
    const Case cases[] = {
        {{"Test Controller:keys", {}}, "", "Test Controller:keys"},
        // jackd's own ALSA bridges name no sequencer address.
        {{"system:midi_capture_1", {"alsa_pcm:nanoKEY2/midi_capture_1", "nanoKEY2:midi/capture_1"}}, "",
         "system:midi_capture_1"},
        {{"Midi-Bridge:nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1",
          {"alsa:seq:default:client_20:capture_0", "nanoKEY2:nanoKEY2 MIDI 1"}},
         "20:0", "nanoKEY2 MIDI 1"},
        // The alias order does not matter; a lone address alias keeps the JACK name.
        {{"Midi-Bridge:x:(capture_3) y", {"x:y", "alsa:seq:hw:client_36:capture_3"}}, "36:3", "x:y"},
        {{"Midi-Bridge:x:(capture_3) y", {"alsa:seq:default:client_36:capture_3"}}, "36:3",
         "Midi-Bridge:x:(capture_3) y"},
        {{"Midi-Bridge:x", {"alsa:seq:default:client_36"}}, "", "Midi-Bridge:x"},
    };
    for (const auto& c : cases) {
        const MidiPortInfo info = describeJackPort(c.row.name, c.row.aliases);
        EXPECT_EQ(info.id, c.row.name);
        EXPECT_EQ(info.device, c.device) << c.row.name;
        EXPECT_EQ(info.name, c.name) << c.row.name;
    }
}

}  // namespace
}  // namespace norv
