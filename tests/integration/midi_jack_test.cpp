// MIDI input against the JACK server of the test run: a controller is played
// through a JACK MIDI output port opened here.
#include "input/midi/alsa_midi_backend.h"
#include "input/midi/midi_input.h"
#include "integration/midi_jack_fixture.h"
#include "support/midi_status_widgets.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace norv {
namespace {

using test::Bytes;
using test::MidiJackTest;
using test::Notes;

TEST_F(MidiJackTest, ControllerPresentAtStartIsListedAndPlaysChannelOneNotes) {
    plugController();
    initMIDI();
    ASSERT_TRUE(waitForStatus("MIDI: Connected")) << widgets.statusText();
    EXPECT_EQ(widgets.deviceLine(), "Test Controller:keys");

    for (const Bytes& message : {Bytes{0x90, 60, 100}, Bytes{0x80, 60, 0}, Bytes{0x90, 62, 90}, Bytes{0x90, 62, 0}})
        ASSERT_TRUE(play(message));
    EXPECT_EQ(notes, (Notes{{60, 100}, {60, 0}, {62, 90}, {62, 0}}));

    // A note on channel 2 only flashes the dot.
    ASSERT_TRUE(test::waitUntil([&] { return !widgets.dotLit(); }));
    ASSERT_TRUE(sendUntil({0x91, 64, 100}, [&] { return widgets.dotLit(); }));
    EXPECT_EQ(notes.size(), 4u);
}

TEST_F(MidiJackTest, ControllerPluggedInLaterIsFoundAndUnpluggingIsNoticed) {
    initMIDI();
    ASSERT_TRUE(waitForStatus("MIDI: No devices")) << widgets.statusText();
    EXPECT_EQ(widgets.deviceLine(), "Connect a MIDI device");

    plugController();
    ASSERT_TRUE(waitForStatus("MIDI: Connected"));
    EXPECT_EQ(widgets.deviceLine(), "Test Controller:keys");
    ASSERT_TRUE(play({0x90, 61, 127}));
    EXPECT_EQ(notes, (Notes{{61, 127}}));

    controller.reset();
    ASSERT_TRUE(waitForStatus("MIDI: No devices"));
    EXPECT_EQ(widgets.deviceLine(), "Connect a MIDI device");
}

TEST_F(MidiJackTest, OddBytesFromADevicePlayNothingAndBreakNothing) {
    plugController();
    initMIDI();
    ASSERT_TRUE(waitForStatus("MIDI: Connected"));

    const Bytes odd[] = {
        {0x90},                          // truncated note-on
        {0x90, 60},                      // note-on without velocity
        {60, 100},                       // running status: data bytes only
        {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},  // system exclusive
        {0x90, 0x90, 0x90},              // status bytes as data
        {0xF8}, {0xFE}, {0xFF},          // clock, active sensing, reset
        {0xB0, 123, 0},                  // all notes off: not a note
    };
    for (const auto& message : odd) send(message);
    ASSERT_TRUE(play({0x90, 72, 1}));
    test::pumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(notes, (Notes{{72, 1}}));
    EXPECT_EQ(widgets.statusText(), "MIDI: Connected");
}

// Two ports that bridge one ALSA sequencer port, as PipeWire shows hardware
// ports, are one device: listed and heard once, under the sequencer port's name.
TEST_F(MidiJackTest, PortsBridgingOneSequencerPortAreOneDevice) {
    plugController();
    controller->addAlias("alsa:seq:default:client_20:capture_0");
    controller->addAlias("nanoKEY2:nanoKEY2 MIDI 1");
    test::VirtualMidiController twin("Midi-Bridge", "nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1");
    twin.addAlias("alsa:seq:default:client_20:capture_0");
    twin.addAlias("nanoKEY2:nanoKEY2 MIDI 1");
    initMIDI();
    ASSERT_TRUE(waitForStatus("MIDI: Connected")) << widgets.statusText();
    EXPECT_EQ(widgets.deviceLine(), "nanoKEY2 MIDI 1");

    // Whichever of the two is open, each message sent through both is heard once.
    for (const Bytes& message : {Bytes{0x90, 60, 100}, Bytes{0x80, 60, 0}}) {
        const std::size_t before = notes.size();
        bool heard = false;
        for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
            send(message);
            twin.send(message);
            heard = test::waitUntil([&] { return notes.size() > before; }, std::chrono::milliseconds(500));
        }
        ASSERT_TRUE(heard);
    }
    test::pumpEvents(std::chrono::milliseconds(200));
    EXPECT_EQ(notes, (Notes{{60, 100}, {60, 0}}));
}

// Runs without a JACK server: pointing JACK at a server that does not exist
// leaves no MIDI system on a machine without an ALSA sequencer.
class MidiWithoutSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (connectAlsaMidi()) GTEST_SKIP() << "this machine has an ALSA sequencer";
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        if (server) savedServer = server;
        setenv("JACK_DEFAULT_SERVER", ("norv-no-such-server-" + std::to_string(getpid())).c_str(), 1);
    }
    void TearDown() override {
        shutdownMIDI();
        if (savedServer) setenv("JACK_DEFAULT_SERVER", savedServer->c_str(), 1);
        else unsetenv("JACK_DEFAULT_SERVER");
    }

    std::optional<std::string> savedServer;
    test::MidiStatusWidgets widgets;
};

TEST_F(MidiWithoutSystemTest, StatusReadsUnavailable) {
    initMIDI();
    EXPECT_EQ(widgets.statusText(), "MIDI: Disconnected");
    ASSERT_TRUE(test::waitUntil([&] { return widgets.statusText() == "MIDI: Unavailable"; }));
    EXPECT_EQ(widgets.deviceLine(), "Web MIDI not supported");
}

}  // namespace
}  // namespace norv
