// The sync settings stored beside the theme decide, at start-up, whether the
// sequencer follows the MIDI clock and whether it sends one.
#include <gtest/gtest.h>

#include <QSettings>

#include "sequencer/clock/midi_clock_settings.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/transport.h"
#include "widgets/theme.h"

namespace norv::test {
namespace {

struct StoredCase {
    const char* sync;  // null: not stored
    bool send;
    bool following;
};

class StoredMidiClockSettings : public ::testing::TestWithParam<StoredCase> {
protected:
    void TearDown() override {
        QSettings settings(kSettingsOrganisation, kSettingsApplication);
        settings.remove("sync");
        settings.remove("sendMidiClock");
        applyStoredMidiClockSettings();
    }
};

TEST_P(StoredMidiClockSettings, DecideFollowingAndSending) {
    const StoredCase& c = GetParam();
    {
        QSettings settings(kSettingsOrganisation, kSettingsApplication);
        if (c.sync) settings.setValue("sync", c.sync);
        else settings.remove("sync");
        settings.setValue("sendMidiClock", c.send);
    }
    applyStoredMidiClockSettings();
    const MidiClockSync& clock = SequencerTransport::instance().midiClock();
    EXPECT_EQ(clock.following(), c.following);
    EXPECT_EQ(clock.sending(), c.send);
}

INSTANTIATE_TEST_SUITE_P(Stored, StoredMidiClockSettings,
                         ::testing::Values(StoredCase{nullptr, false, false}, StoredCase{"internal", true, false},
                                           StoredCase{"jack", false, false}, StoredCase{"midiclock", true, true},
                                           StoredCase{"midiclock", false, true}));

}  // namespace
}  // namespace norv::test
