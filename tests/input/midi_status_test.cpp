/*
 * A table runs midiStatusView over access states and device lists and compares the whole view, two
 * colours and two texts, with the expected row.
 */
#include "input/midi/midi_status.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

// The situation is printed when a row fails; it plays no part in the comparison.
struct StatusCase {
    const char* situation;
    MidiAccess access;
    std::vector<std::string> devices;
    MidiStatusView expected;
};

class MidiStatusTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(MidiStatusTable, ShowsTheRowOfTheSituation) {
    const auto& c = GetParam();
    EXPECT_EQ(midiStatusView(c.access, c.devices), c.expected) << c.situation;
}

// An empty device list reads differently by access: disconnected while pending, a warning once
// granted, unavailable after a failure. Several names are joined with a comma and a space in list
// order.
INSTANTIATE_TEST_SUITE_P(
    Situations, MidiStatusTable,
    ::testing::Values(
        StatusCase{"before access", MidiAccess::Pending, {}, {"--f-fg3", "MIDI: Disconnected", "--f-fg3", ""}},
        StatusCase{"one device", MidiAccess::Granted, {"nanoKEY2 MIDI 1"},
                   {"#22c55e", "MIDI: Connected", "#22c55e", "nanoKEY2 MIDI 1"}},
        StatusCase{"devices joined in order", MidiAccess::Granted, {"Keys", "Pads:out", "Drums"},
                   {"#22c55e", "MIDI: Connected", "#22c55e", "Keys, Pads:out, Drums"}},
        StatusCase{"no device", MidiAccess::Granted, {},
                   {"--f-warning", "MIDI: No devices", "--f-warning", "Connect a MIDI device"}},
        StatusCase{"access failed", MidiAccess::Failed, {},
                   {"--f-danger", "MIDI: Unavailable", "--f-danger", "Web MIDI not supported"}}));

}  // namespace
}  // namespace norv
