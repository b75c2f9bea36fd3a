// Slice by Grid and Guess tempo as the user reaches them in the window.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "editor_window_fixture.h"
#include "sequencer/sequencer_actions.h"
#include "support/accessible_actions.h"

using namespace norv;
using namespace norv::test;

namespace {

class GridWindowTest : public EditorWindowTest {
protected:
    // These look controls up by object name, so the first test asserts all five pointers before it
    // reads from them.
    QComboBox* division() { return controls().find<QComboBox>("gridDivision"); }
    QSpinBox* count() { return controls().find<QSpinBox>("gridCount"); }
    QComboBox* from() { return controls().find<QComboBox>("gridFrom"); }
    QPushButton* sliceButton() { return controls().find<QPushButton>("gridBtn"); }
    QPushButton* guessButton() { return controls().find<QPushButton>("guessTempoBtn"); }

    // Presses Tab in the window until `target` has the focus; false when it is never reached.
    bool tabTo(QWidget* target) {
        // The key goes to whichever widget has the focus, since Tab moves on from there; with no
        // focus it goes to the window. The limit of 80 presses ends the loop when the target is
        // not in the tab chain. A target that already has the focus succeeds with no key press.
        for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }
};

}  // namespace

TEST_F(GridWindowTest, ControlsAreNamedAndTheCountOrTheStartFollowTheDivision) {
    ASSERT_TRUE(division() && count() && from() && sliceButton() && guessButton());
    EXPECT_EQ(division()->accessibleName(), "Grid division");
    EXPECT_EQ(count()->accessibleName(), "Grid slice count");
    EXPECT_EQ(from()->accessibleName(), "Grid start");
    EXPECT_EQ(sliceButton()->text(), "Slice by Grid");
    EXPECT_EQ(guessButton()->text(), "Guess tempo");
    EXPECT_EQ(count()->minimum(), 2);
    EXPECT_EQ(count()->maximum(), 64);
    EXPECT_EQ(count()->value(), 16);
    EXPECT_EQ(division()->currentText(), "Count");
    EXPECT_TRUE(count()->isEnabled());
    EXPECT_FALSE(from()->isEnabled());

    division()->setFocus();
    // Down moves a closed combo box to its next entry. Choosing a note length swaps the enabled
    // controls: the count goes off and the start comes on.
    QTest::keyClick(division(), Qt::Key_Down);  // to "1/4"
    EXPECT_EQ(division()->currentText(), "1/4");
    EXPECT_FALSE(count()->isEnabled());
    EXPECT_TRUE(from()->isEnabled());
}

TEST_F(GridWindowTest, EveryGridControlIsReachedWithTab) {
    // Focus starts outside the grid controls, so the first one must be reached by a real Tab
    // press.
    controls().detectBtn->setFocus();
    division()->setCurrentIndex(3);  // a note length: the start selector takes part
    for (QWidget* control : std::initializer_list<QWidget*>{division(), count(), from(), sliceButton(), guessButton()}) {
        // With a note length the count is disabled, and Tab skips disabled widgets, so trying to
        // reach it would fail.
        if (!control->isEnabled()) continue;
        EXPECT_TRUE(tabTo(control)) << control->objectName().toStdString();
    }
}

TEST_F(GridWindowTest, SliceByGridReplacesTheSlicesByCountOrBySixteenths) {
    importBursts();  // 2 s
    count()->setFocus();
    // Without the selection the 7 would be typed in beside the 16 already in the box instead of
    // replacing it; Enter then commits the typed value.
    count()->selectAll();
    QTest::keyClicks(count(), "7");
    QTest::keyClick(count(), Qt::Key_Enter);
    QTest::mouseClick(sliceButton(), Qt::LeftButton);
    ASSERT_EQ(state.slices.size(), 7u);
    EXPECT_EQ(state.slices.back()->end, 2.0);
    EXPECT_EQ(controls().sliceCount->text(), "7");

    changeTempo("120");
    // At 120 BPM a sixteenth is 0.125 s, so 2 s give 16 slices. The count was last set to 7, so 16
    // cannot come from it.
    division()->setCurrentIndex(division()->findText("1/16"));
    sliceButton()->setFocus();
    QTest::keyClick(sliceButton(), Qt::Key_Space);
    ASSERT_EQ(state.slices.size(), 16u);
    EXPECT_EQ(state.slices[1]->start, 0.125);
}

TEST_F(GridWindowTest, GuessTempoAsksAndSetsTheTempoOnlyWhenAccepted) {
    importBursts();  // 2 s: one bar at 120
    changeTempo("90");
    // The answers are used in order: the first question is refused and the tempo stays at 90, the
    // second is accepted and sets 120.
    dialogs->answers = {false, true};
    QTest::mouseClick(guessButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0], "Set the tempo to 120.0 BPM?");
    EXPECT_EQ(currentSceneOf(state).bpm, 90);

    QTest::mouseClick(guessButton(), Qt::LeftButton);
    EXPECT_EQ(currentSceneOf(state).bpm, 120);
    EXPECT_EQ(state.scenes[state.currentScene].bpm, 120);
    EXPECT_EQ(controls().find<QSpinBox>("bpmInput")->text(), "120");
}

TEST_F(GridWindowTest, SnapToZeroIsOffAndFollowsTheAccessibleToggle) {
    auto* snap = controls().find<QCheckBox>("snapToZero");
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->text(), "Snap to zero");
    EXPECT_EQ(snap->accessibleName(), "Snap to zero");
    EXPECT_FALSE(snap->isChecked());
    EXPECT_FALSE(state.snapToZero);
    doAccessibleAction(snap);
    EXPECT_TRUE(state.snapToZero);
    // Focus moves away first, because tabTo returns at once when its target already has the focus.
    controls().detectBtn->setFocus();
    ASSERT_TRUE(tabTo(snap));
    QTest::keyClick(snap, Qt::Key_Space);
    EXPECT_FALSE(state.snapToZero);
}

TEST_F(GridWindowTest, TheSpectralDetectorRunsOffTheWindowThreadAndFindsEachBurst) {
    auto* detector = controls().find<QComboBox>("detectorSelect");
    ASSERT_TRUE(detector);
    EXPECT_EQ(detector->accessibleName(), "Detector");
    EXPECT_EQ(detector->currentText(), "Threshold");
    importBursts();
    controls().sensitivity->setFocus();
    ASSERT_TRUE(tabTo(detector));
    QTest::keyClick(detector, Qt::Key_Down);
    EXPECT_EQ(detector->currentText(), "Spectral");

    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    // The wait keeps processing events, so a result from the other thread can reach the window; it
    // gives up after 10 s.
    ASSERT_TRUE(QTest::qWaitFor([] { return state.slices.size() == 3; }, 10000)) << state.slices.size();
    EXPECT_TRUE(controls().detectBtn->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(state.slices[i]->start, kBurstStarts[i], 0.010) << i;
        // Slices leave no gaps: the first two run to the start of the next one, and the third to
        // the end of the sample.
        EXPECT_EQ(state.slices[i]->end, i < 2 ? state.slices[i + 1]->start : kSampleSeconds) << i;
    }
}
