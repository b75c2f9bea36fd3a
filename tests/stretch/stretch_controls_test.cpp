// The tempo controls as a user drives them: typing the original tempo,
// taking the guess, the switch through its accessible Toggle action, and
// what the hint and the switch's tooltip say.
#include "stretch_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "model/changes.h"
#include "playing/slice_playing.h"
#include "stretch/stretch_controls.h"

namespace norv::test {
namespace {

// The panel is built after the base set-up has reset `state` and is destroyed before the base
// tear-down resets it again, so its widgets never outlive the sample they show. The four raw
// pointers are children of `controls`, found by object name, and dangle once it is reset.
class StretchControls : public StretchTest {
protected:
    void SetUp() override {
        StretchTest::SetUp();
        addSlice(0, 0.5);
        controls.reset(buildStretchControls());
        controls->show();
        field = controls->findChild<QDoubleSpinBox*>("sourceBpm");
        toTempo = controls->findChild<QCheckBox*>("stretchToTempo");
        status = controls->findChild<QLabel*>("stretchStatus");
        guess = controls->findChild<QPushButton*>("sourceBpmFromGuessBtn");
        // A child whose object name has changed stops the test here instead of crashing it later
        // on a null pointer.
        ASSERT_TRUE(field && toTempo && status && guess);
    }
    void TearDown() override {
        controls.reset();
        StretchTest::TearDown();
    }

    void typeSourceTempo(const QString& text) {
        // Selecting everything first makes the keys replace the shown text, "None" included;
        // Return then ends the edit as a user would.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void toggleSwitch() {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toTempo);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }

    std::unique_ptr<QWidget> controls;
    QDoubleSpinBox* field = nullptr;
    QCheckBox* toTempo = nullptr;
    QLabel* status = nullptr;
    QPushButton* guess = nullptr;
};

TEST_F(StretchControls, TheSwitchIsOffAndSaysNothingUntilTurnedOn) {
    EXPECT_FALSE(toTempo->isChecked());
    EXPECT_TRUE(status->isHidden());
    EXPECT_EQ(field->text(), "None");

    toggleSwitch();
    EXPECT_TRUE(toTempo->isChecked());
    EXPECT_TRUE(state.stretchToTempo);
    EXPECT_EQ(status->text(), "Set the original tempo to stretch");
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(toTempo->toolTip(), status->text());

    toggleSwitch();
    EXPECT_FALSE(state.stretchToTempo);
    EXPECT_TRUE(status->isHidden());
}

TEST_F(StretchControls, ATypedTempoIsStoredWithOneDecimalAndTheHintFollowsTheTempo) {
    toggleSwitch();
    typeSourceTempo("96.04");
    // The field rounds 96.04 to 96.0, and 96 / 120 gives the 0.80 of the hint.
    EXPECT_EQ(state.sourceBpm, 96.0);
    EXPECT_EQ(status->text(), "Slices play x0.80 as long");

    // 96 / 40 is 2.4, above the upper limit of 2. The tempo is set in the state directly, and the
    // announcement tells the controls.
    setTempo(state, 40);
    announce(Change::Pattern);
    EXPECT_EQ(status->text(), "Stretch x2.40 is outside x0.50 to x2.00: slices play unstretched");
    EXPECT_EQ(toTempo->toolTip(), status->text());
}

TEST_F(StretchControls, UseGuessTakesGuessTempoSProposal) {
    guess->click();
    EXPECT_EQ(state.sourceBpm, 120.0) << "a 1 s sample is a bar at 240 BPM, halved into range";
    EXPECT_EQ(field->value(), 120.0);
}

TEST_F(StretchControls, ALoadedProjectShowsItsTempoAndSwitch) {
    state.sourceBpm = 87.5;
    state.stretchToTempo = true;
    announce(Change::SampleReplaced);
    EXPECT_EQ(field->value(), 87.5);
    EXPECT_TRUE(toTempo->isChecked());
    EXPECT_EQ(state.sourceBpm, 87.5) << "showing a value does not store it again";
}

TEST_F(StretchControls, TurnedOnItPreparesTheSlicesAhead) {
    state.sourceBpm = 96;
    toggleSwitch();
    // This keeps the event loop running so that preparation begun a little after the toggle can
    // get under way. `waitForStretches` alone returns after one pass if it finds nothing running.
    QTest::qWait(300);
    waitForStretches();
    playSlice(0);
    // Half a second is 24000 frames, times 0.8 is 19200. A first start that found no prepared
    // stretch would play all 24000.
    EXPECT_EQ(voiceFrames(0), 19200u);
}

}  // namespace
}  // namespace norv::test
