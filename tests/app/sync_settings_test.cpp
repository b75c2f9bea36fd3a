// The sync selector and the "Send MIDI clock" box in the sequencer's
// transport row: what they offer, and that the choice is kept across a
// restart beside the theme.
#include "window_fixture.h"

#include "sequencer/scheduler/sync_choice.h"
#include "support/accessible_actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>

using namespace norv;

namespace {

// A new QSettings object is made for each read; a key that was not stored gives an invalid
// QVariant, which the theme check below relies on.
QVariant stored(const char* key) { return QSettings(kSettingsOrganisation, kSettingsApplication).value(key); }

class SyncSettingsTest : public norv::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // SyncChoice is one object shared by the whole process, so it still holds the last test's
        // choice. The base SetUp has to empty the settings first, or this would read the old
        // values back.
        SyncChoice::instance().reload();
    }
    QComboBox* selector() const { return window->findChild<QComboBox*>("syncSelector"); }
    QCheckBox* sendClock() const { return window->findChild<QCheckBox*>("sendMidiClock"); }
    // The Sequencer view, as the user opens it.
    void showSequencer() { QTest::mouseClick(controls().sequencerTabBtn, Qt::LeftButton); }
    // Rows follow the selector's order: 0 internal, 1 JACK, 2 MIDI clock. The cast is unchecked
    // and holds only while the selector keeps a QStandardItemModel.
    QStandardItem* entry(int row) const { return static_cast<QStandardItemModel*>(selector()->model())->item(row); }
};

TEST_F(SyncSettingsTest, TheSelectorOffersTheThreeSourcesWithInternalChosenAtFirstStart) {
    start();
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(selector()->accessibleName(), "Sync");
    QStringList entries;
    for (int i = 0; i < selector()->count(); ++i) entries << selector()->itemText(i);
    EXPECT_EQ(entries, QStringList({"Internal", "JACK transport", "MIDI clock"}));
    EXPECT_EQ(selector()->currentText(), "Internal");
    ASSERT_NE(sendClock(), nullptr);
    EXPECT_EQ(sendClock()->text(), "Send MIDI clock");
    EXPECT_FALSE(sendClock()->isChecked());
}

TEST_F(SyncSettingsTest, WithoutJackTheJackEntryIsDisabledSayingWhyAndTheKeysPassOverIt) {
    start();  // the tests' output is the silent device
    showSequencer();
    EXPECT_FALSE(entry(1)->isEnabled());
    EXPECT_EQ(entry(1)->toolTip(), "no JACK server");
    EXPECT_TRUE(entry(0)->isEnabled());

    selector()->setFocus();
    // One press goes from row 0 to row 2, because row 1 is disabled.
    QTest::keyClick(selector(), Qt::Key_Down);
    EXPECT_EQ(selector()->currentText(), "MIDI clock");
    EXPECT_EQ(SyncChoice::instance().source(), SyncSource::MidiClock);
    EXPECT_EQ(SyncChoice::instance().effectiveSource(), SyncSource::MidiClock);

    // The reason does two jobs: it disables the entry and becomes its tooltip. The effective
    // source falls back to internal while the reason stands.
    SyncChoice::instance().setUnavailableReason(SyncSource::MidiClock, QString("no MIDI input"));
    EXPECT_FALSE(entry(2)->isEnabled());
    EXPECT_EQ(entry(2)->toolTip(), "no MIDI input");
    EXPECT_EQ(SyncChoice::instance().effectiveSource(), SyncSource::Internal) << "a source that cannot work";
    // Passing nullopt withdraws the reason and makes the entry selectable again.
    SyncChoice::instance().setUnavailableReason(SyncSource::MidiClock, std::nullopt);
    EXPECT_TRUE(entry(2)->isEnabled());
}

TEST_F(SyncSettingsTest, BothChoicesAreStoredAtOnceAndShownAgainAfterARestart) {
    start();
    showSequencer();
    selector()->setFocus();
    // End jumps to the last entry, MIDI clock, and the store is read with no step between, so
    // saving cannot wait for the window to close.
    QTest::keyClick(selector(), Qt::Key_End);
    EXPECT_EQ(stored(kSyncKey).toString(), "midiclock");
    norv::test::doAccessibleAction(sendClock());  // Toggle, as assistive technology does
    EXPECT_TRUE(sendClock()->isChecked());
    EXPECT_EQ(stored(kSendMidiClockKey).toBool(), true);
    // An invalid QVariant means the key is absent, not merely unchanged.
    EXPECT_EQ(stored(kThemeKey), QVariant()) << "the theme is not touched";

    restart();
    // Restarting replaces the window but not the shared SyncChoice. Reloading makes it take its
    // values from the store, so what is shown next proves they were saved.
    SyncChoice::instance().reload();
    showSequencer();
    EXPECT_EQ(selector()->currentText(), "MIDI clock");
    EXPECT_TRUE(sendClock()->isChecked());

    QTest::mouseClick(sendClock(), Qt::LeftButton);
    EXPECT_EQ(stored(kSendMidiClockKey).toBool(), false);
}

// The fourth row is the label shown in the selector, which is not a stored name: "midiclock" is
// read as MIDI clock, "MIDI clock" as internal.
TEST_F(SyncSettingsTest, StoredNamesMapToSourcesAndAnythingElseReadsAsInternal) {
    const std::pair<const char*, SyncSource> table[] = {{"internal", SyncSource::Internal},
                                                        {"jack", SyncSource::JackTransport},
                                                        {"midiclock", SyncSource::MidiClock},
                                                        {"MIDI clock", SyncSource::Internal},
                                                        {"", SyncSource::Internal}};
    for (const auto& [name, source] : table) {
        QSettings(kSettingsOrganisation, kSettingsApplication).setValue(kSyncKey, name);
        // The value was written behind SyncChoice's back, so it has to read the store again.
        SyncChoice::instance().reload();
        EXPECT_EQ(SyncChoice::instance().source(), source) << name;
    }
}

}  // namespace
