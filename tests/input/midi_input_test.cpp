/*
 * Follows MIDI input from fake ports to its two visible ends: the status widgets and the note
 * handler. initMIDI() starts the input, and the tests then wait for a status text before they look
 * at the device line, the colours or the notes received. The handler, the theme lookup and the
 * input itself are set through free functions and outlast a single test object, so each test has
 * to put them back.
 */
#include "input/midi/midi_input.h"
#include "input/midi/midi_status_display.h"
#include "fake_midi_system_fixture.h"
#include "support/midi_status_widgets.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

using test::FakeMidiPorts;

// Creates the status widgets and a recording note handler for each test; the test itself calls
// initMIDI() once its ports are plugged.
class MidiInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMidiNoteHandler([this](int note, int velocity, const MidiNoteTiming&) { notes.push_back({note, velocity}); });
    }
    // The handler captures this fixture, so it has to be gone before the fixture is destroyed. The
    // input is shut down first, so that it is no longer running when the handler goes.
    void TearDown() override {
        shutdownMIDI();
        setMidiNoteHandler(nullptr);
        setMidiThemeColorLookup(nullptr);
    }

    bool waitForStatus(const std::string& text) {
        return test::waitUntil([&] { return widgets.statusText() == text; });
    }
    // Colours are looked for as substrings of the style sheet, so its other rules do not matter.
    QString textStyle() const { return widgets.text->styleSheet(); }

    test::MidiStatusWidgets widgets;
    std::shared_ptr<FakeMidiPorts> ports = std::make_shared<FakeMidiPorts>();
    std::vector<std::pair<int, int>> notes;
};

TEST_F(MidiInputTest, StartsDisconnectedWithoutWaitingThenShowsTheDevices) {
    ports->plug("k", "Keys");
    ports->plug("p", "Pads:out");
    initMIDI(test::connectFakeSystems({ports}));
    // Checked with no wait after initMIDI(): although two devices are plugged in, the start may
    // neither block for them nor show them yet.
    EXPECT_EQ(widgets.statusText(), "MIDI: Disconnected");
    EXPECT_EQ(widgets.deviceLine(), "");
    EXPECT_TRUE(textStyle().contains("#adadad"));

    ASSERT_TRUE(waitForStatus("MIDI: Connected"));
    EXPECT_EQ(widgets.deviceLine(), "Keys, Pads:out");
    EXPECT_TRUE(textStyle().contains("#22c55e"));
    EXPECT_TRUE(widgets.dot->styleSheet().contains("#22c55e"));
}

TEST_F(MidiInputTest, NoMidiSystemShowsUnavailable) {
    initMIDI(test::connectFakeSystems({}));
    ASSERT_TRUE(waitForStatus("MIDI: Unavailable"));
    EXPECT_EQ(widgets.deviceLine(), "Web MIDI not supported");
    EXPECT_TRUE(textStyle().contains("#f1707b"));
    EXPECT_TRUE(widgets.dot->styleSheet().contains("#f1707b"));
}

TEST_F(MidiInputTest, StatusFollowsDevicesPluggedAndUnplugged) {
    initMIDI(test::connectFakeSystems({ports}));
    ASSERT_TRUE(waitForStatus("MIDI: No devices"));
    EXPECT_EQ(widgets.deviceLine(), "Connect a MIDI device");
    EXPECT_TRUE(textStyle().contains("#ffc83d"));

    ports->plug("k", "Keys");
    ASSERT_TRUE(waitForStatus("MIDI: Connected"));
    EXPECT_EQ(widgets.deviceLine(), "Keys");

    ports->unplug("k");
    ASSERT_TRUE(waitForStatus("MIDI: No devices"));
    EXPECT_EQ(widgets.deviceLine(), "Connect a MIDI device");
}

TEST_F(MidiInputTest, DeviceNotesReachTheDispatcherInOrder) {
    ports->plug("k", "Keys");
    initMIDI(test::connectFakeSystems({ports}));
    ASSERT_TRUE(waitForStatus("MIDI: Connected"));

    ports->send("k", {0x90, 60, 100});
    ports->send("k", {0x91, 61, 100});  // channel 2
    ports->send("k", {0xF8});           // timing clock
    ports->send("k", {0x90, 60, 0});
    ports->send("k", {0x80, 64, 30});
    // Five messages go out but three notes are due: channel 2 and the clock play nothing, a
    // note-on of velocity 0 counts as a release, and the note-off's release velocity 30 is
    // reported as 0.
    ASSERT_TRUE(test::waitUntil([&] { return notes.size() >= 3; }));
    // Gives a wrongly passed fourth note time to arrive before the exact comparison. The dot has
    // to stay lit through this wait too.
    test::pumpEvents(std::chrono::milliseconds(50));
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{60, 100}, {60, 0}, {64, 0}}));
    EXPECT_TRUE(widgets.dotLit());
}

TEST_F(MidiInputTest, ColoursFollowTheTheme) {
    // Other tokens give black, so finding #ca5010 proves that this status asks for the warning
    // colour.
    setMidiThemeColorLookup([](const QString& token) { return token == "--f-warning" ? "#ca5010" : "#000000"; });
    initMIDI(test::connectFakeSystems({ports}));
    ASSERT_TRUE(waitForStatus("MIDI: No devices"));
    EXPECT_TRUE(textStyle().contains("#ca5010"));

    setMidiThemeColorLookup([](const QString&) { return QString("#123456"); });
    // The status itself has not changed, so the refresh is what looks up the colours again and
    // restyles both text and dot.
    refreshMidiStatus();
    EXPECT_TRUE(textStyle().contains("#123456"));
    EXPECT_TRUE(widgets.dot->styleSheet().contains("#123456"));
}

// Waits for the port to open, since a shutdown before that would prove nothing. TearDown() shuts
// down a second time, which therefore has to be harmless.
TEST_F(MidiInputTest, ShutdownClosesThePorts) {
    ports->plug("k", "Keys");
    initMIDI(test::connectFakeSystems({ports}));
    ASSERT_TRUE(test::waitUntil([&] { return ports->isOpen("k"); }));
    shutdownMIDI();
    EXPECT_EQ(ports->openCount(), 0);
}

}  // namespace
}  // namespace norv
