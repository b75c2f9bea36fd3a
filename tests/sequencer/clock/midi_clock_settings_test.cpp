// The sync choice decides whether the sequencer follows the MIDI clock and
// whether it sends one, at start-up and at every change.
#include <gtest/gtest.h>

#include "sequencer/clock/midi_clock_settings.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/scheduler/sync_choice.h"
#include "sequencer/scheduler/transport.h"

namespace norv::test {
namespace {

// Takes each combination of source, send switch and availability through the shared SyncChoice and
// reads the result back from the transport's MidiClockSync. followSyncChoiceWithMidiClock ties the
// two together first, so the setters after it have to reach the clock by themselves. Both objects
// are shared by the cases, which is why the fixture puts the choice back afterwards.
struct ChoiceCase {
    SyncSource source;
    bool send;
    bool midiClockAvailable;
    bool following;
};

class MidiClockFollowsTheSyncChoice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // The choice outlives the case, so a source or an unavailable reason left here would be the
    // next case's starting point.
    void TearDown() override {
        SyncChoice& choice = SyncChoice::instance();
        choice.setUnavailableReason(SyncSource::MidiClock, std::nullopt);
        choice.setSource(SyncSource::Internal);
        choice.setSendMidiClock(false);
    }
};

TEST_P(MidiClockFollowsTheSyncChoice, FollowingAndSendingChangeWithIt) {
    const ChoiceCase& c = GetParam();
    followSyncChoiceWithMidiClock();
    SyncChoice& choice = SyncChoice::instance();
    choice.setSource(c.source);
    choice.setSendMidiClock(c.send);
    // Availability changes last: in the sixth case MIDI clock is already the chosen source when
    // the reason arrives, so following has to end, not merely fail to begin.
    choice.setUnavailableReason(SyncSource::MidiClock,
                                c.midiClockAvailable ? std::nullopt : std::optional<QString>("no MIDI input"));
    const MidiClockSync& clock = SequencerTransport::instance().midiClock();
    EXPECT_EQ(clock.following(), c.following);
    EXPECT_EQ(clock.sending(), c.send);
}

INSTANTIATE_TEST_SUITE_P(Choices, MidiClockFollowsTheSyncChoice,
                         ::testing::Values(ChoiceCase{SyncSource::Internal, false, true, false},
                                           ChoiceCase{SyncSource::Internal, true, true, false},
                                           ChoiceCase{SyncSource::JackTransport, false, true, false},
                                           ChoiceCase{SyncSource::MidiClock, true, true, true},
                                           ChoiceCase{SyncSource::MidiClock, false, true, true},
                                           ChoiceCase{SyncSource::MidiClock, false, false, false}));

}  // namespace
}  // namespace norv::test
