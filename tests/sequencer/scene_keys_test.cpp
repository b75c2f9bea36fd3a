// The keys of the started program reach the sequencer itself: the digits 1 to
// 8 ask for scenes and Space is the transport key, none of them while a text
// field has the focus.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "../app/window_fixture.h"
#include "audio/engine/audio_buffer.h"
#include "model/changes.h"
#include "model/state.h"
#include "sequencer/grid/grid_geometry.h"
#include "sequencer/grid/pattern_grid.h"
#include "sequencer/sequencer_actions.h"

namespace norv::test {
namespace {

class SceneKeysTest : public WindowTest {
protected:
    void press(int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.get(), &up);
    }
    void TearDown() override {
        stopSequencer();
        WindowTest::TearDown();
        state = State{};
    }
    // A sample and one slice, as a detection leaves them.
    static void loadSlice() {
        state.audioBuffer = engine::AudioBuffer::create(1, 8000, 8000);
        auto slice = std::make_shared<Slice>();
        slice->end = 0.1;
        state.slices = {slice};
        announce(Change::SlicesReplaced);
    }
};

TEST_F(SceneKeysTest, DigitsSwitchScenesAtOnceWhenStoppedAndQueueThemWhilePlaying) {
    start();
    press(Qt::Key_3, "3");
    EXPECT_EQ(state.currentScene, 2);

    startSequencer();
    press(Qt::Key_5, "5");
    EXPECT_EQ(state.currentScene, 2);
    EXPECT_EQ(state.pendingScene, 4);
    EXPECT_EQ(window->findChild<QLabel*>("pendingSceneIndicator")->text(), "5");

    press(Qt::Key_Space, " ");
    EXPECT_FALSE(state.isSequencerPlaying);
}

// A step cell just clicked has the keyboard focus: Space starts and stops the
// sequencer and leaves the cell as it is.
TEST_F(SceneKeysTest, SpaceInTheSequencerViewIsTheTransportNotTheFocusedCell) {
    start();
    loadSlice();
    window->showView(View::Sequencer);
    auto* grid = window->findChild<PatternGrid*>();
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(grid, Qt::LeftButton, {}, gridCellRect(0, 2).center());
    ASSERT_EQ(stepAt(*currentPattern(state), 0, 2), StepState::Trigger);
    grid->setFocus(Qt::MouseFocusReason);

    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(state.isSequencerPlaying);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(state.isSequencerPlaying);
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 2), StepState::Trigger) << "Space toggled the focused cell";
}

// With Space taken by the transport, Enter presses the focused button: a
// keyboard user still reaches every button of the view (here the scene
// buttons and Play), and Space still does not press it.
TEST_F(SceneKeysTest, EnterPressesTheFocusedButtonInTheSequencerView) {
    start();
    loadSlice();
    window->showView(View::Sequencer);
    auto* sceneButton = window->findChild<QWidget*>("sceneBtn4");
    ASSERT_NE(sceneButton, nullptr);
    sceneButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sceneButton, Qt::Key_Space);
    EXPECT_EQ(state.currentScene, 0) << "Space pressed the focused button";
    EXPECT_TRUE(state.isSequencerPlaying);
    stopSequencer();

    QTest::keyClick(sceneButton, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return state.currentScene == 3; }, 2000));
    EXPECT_FALSE(state.isSequencerPlaying);
}

// "130" typed into the tempo field is a tempo, not scene 3; a scene loaded
// afterwards shows its own tempo, whatever the field held.
TEST_F(SceneKeysTest, DigitsTypedIntoTheTempoFieldAreATempoAndASceneLoadShowsItsOwn) {
    start();
    window->showView(View::Sequencer);
    QSpinBox* tempo = controls().bpmInput;
    tempo->setFocus();
    tempo->selectAll();
    QTest::keyClicks(tempo, "130");
    EXPECT_EQ(state.currentScene, 0);
    EXPECT_EQ(currentSceneOf(state).bpm, 130);

    state.scenes[1].bpm = 130;
    QTest::keyClicks(tempo, "0");  // "1300": out of range, stays in the field
    ASSERT_EQ(tempo->text(), "1300");
    QTest::mouseClick(window->findChild<QWidget*>("sceneBtn2"), Qt::LeftButton);
    EXPECT_EQ(state.currentScene, 1);
    EXPECT_EQ(tempo->text(), "130");
}

// Enter ends the typing: the next digit is a scene again.
TEST_F(SceneKeysTest, EnterInTheTempoFieldGivesTheDigitsBackToTheScenes) {
    start();
    window->showView(View::Sequencer);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QSpinBox* tempo = controls().bpmInput;
    tempo->setFocus();
    tempo->selectAll();
    QTest::keyClicks(tempo, "95");
    QTest::keyClick(tempo, Qt::Key_Return);
    EXPECT_EQ(currentSceneOf(state).bpm, 95);
    EXPECT_EQ(tempo->text(), "95");
    EXPECT_FALSE(tempo->hasFocus());

    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window.get(), Qt::Key_3);
    EXPECT_EQ(state.currentScene, 2);
}

}  // namespace
}  // namespace norv::test
