/*
 * Status updates go to the panel built last, and its destruction does not hand them back to an
 * older one.
 */
#include "input/midi/midi_status_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <memory>

#include "input/midi/midi_status_display.h"

namespace norv {
namespace {

QString labelText(QWidget* panel, const char* name) { return panel->findChild<QLabel*>(name)->text(); }

TEST(MidiStatusPanel, TheNewestPanelShowsTheStatusAndOneDestroyedIsSkipped) {
    std::unique_ptr<QWidget> older(buildMidiStatusPanel());
    std::unique_ptr<QWidget> newer(buildMidiStatusPanel());
    showMidiStatus(midiStatusView(MidiAccess::Granted, {"Keys"}));
    EXPECT_EQ(labelText(newer.get(), "midiStatusText"), "MIDI: Connected");
    EXPECT_EQ(labelText(newer.get(), "midiDeviceInfo"), "Keys");
    EXPECT_EQ(labelText(older.get(), "midiStatusText"), "MIDI: Disconnected");

    // With the newest panel gone, the next three calls have no panel to write to and must neither
    // crash nor touch the older one.
    newer.reset();
    flashMidiDot();
    showMidiStatus(midiStatusView(MidiAccess::Failed, {}));
    refreshMidiStatus();
    EXPECT_EQ(labelText(older.get(), "midiStatusText"), "MIDI: Disconnected");

    std::unique_ptr<QWidget> rebuilt(buildMidiStatusPanel());
    // The failed status arrived while no current panel existed; seeing it here shows that the last
    // view is kept for a later refresh.
    refreshMidiStatus();
    EXPECT_EQ(labelText(rebuilt.get(), "midiStatusText"), "MIDI: Unavailable");
}

}  // namespace
}  // namespace norv
