#include "sequencer/clock/midi_clock_settings.h"

#include <QSettings>

#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/transport.h"
#include "widgets/theme.h"

namespace norv {

void applyStoredMidiClockSettings() {
    const QSettings settings(kSettingsOrganisation, kSettingsApplication);
    MidiClockSync& clock = SequencerTransport::instance().midiClock();
    clock.setFollowing(settings.value("sync").toString() == "midiclock");
    clock.setSending(settings.value("sendMidiClock", false).toBool());
}

}  // namespace norv
