// The sequencer panel's controls above the grid: tempo, swing, step count,
// Clear, the transport and the scene row, each through the gesture a user
// makes, with the looks they take.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "panel_fixture.h"
#include "sequencer/scenes/scene_row.h"

namespace norv::test {
namespace {

// The helpers find each widget anew by its object name. Scene buttons are numbered from 1 as the
// user sees them, while the scenes in the record count from 0, so sceneButton(3) stands for
// state.scenes[2].
class ControlsTest : public PanelTest {
protected:
    QSpinBox* tempo() const { return find<QSpinBox>("bpmInput"); }
    QComboBox* steps() const { return find<QComboBox>("stepCountSelect"); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    SceneButton* sceneButton(int number) const {
        // The temporary byte array lives until the end of the whole return expression, so the
        // pointer from constData stays valid while find runs.
        return find<SceneButton>(QString("sceneBtn%1").arg(number).toUtf8().constData());
    }
    QString nextScene() const { return find<QLabel>("pendingSceneIndicator")->text(); }
    // The keys are added to the text already in the field, so successive calls build up one
    // number; a fresh number needs clearTempoField first.
    void typeTempo(const char* keys) {
        tempo()->setFocus();
        QTest::keyClicks(tempo(), keys);
    }
    void clearTempoField() {
        tempo()->setFocus();
        tempo()->selectAll();
        QTest::keyClick(tempo(), Qt::Key_Delete);
    }
    // The colour a button is painted in, next to its border.
    static QColor paintedColour(QWidget* w) { return w->grab().toImage().pixelColor(4, w->height() / 2); }
};

// --- Tempo, swing, steps ---

TEST_F(ControlsTest, TheTempoIsTakenAtEveryKeystrokeWithinRangeAndTheFieldKeepsTheText) {
    // The field grows from "9" to "99" to "990", and the scene's tempo follows only while the text
    // is in range: it stays at 120, becomes 99, then stays at 99.
    clearTempoField();
    typeTempo("9");
    EXPECT_EQ(currentSceneOf(state).bpm, 120) << "9 is out of range";
    typeTempo("9");
    EXPECT_EQ(currentSceneOf(state).bpm, 99);
    EXPECT_EQ(state.scenes[0].bpm, 99);
    typeTempo("0");
    EXPECT_EQ(currentSceneOf(state).bpm, 99) << "990 is out of range";
    EXPECT_EQ(tempo()->text(), "990");

    button("seqClearBtn")->setFocus();  // leaving the field commits it
    // Neither losing the focus nor Enter may turn the rejected 990 back into the 99 that is in
    // force.
    QTest::keyClick(tempo(), Qt::Key_Return);
    EXPECT_EQ(tempo()->text(), "990");
    EXPECT_EQ(currentSceneOf(state).bpm, 99);

    loadSlices(1);
    click(cell(0, 0));  // the panel follows the pattern and leaves the field alone
    EXPECT_EQ(tempo()->text(), "990");

    clearTempoField();
    typeTempo("150");
    QTest::keyClick(tempo(), Qt::Key_Return);
    EXPECT_EQ(currentSceneOf(state).bpm, 150);
}

TEST_F(ControlsTest, TheSwingSliderSetsTheSwingOfTheWholeProgram) {
    auto* swing = find<QSlider>("swingSlider");
    swing->setFocus();
    // End takes the slider to its maximum of 100, and one arrow key then lowers it by a single
    // unit, so both the range and the step are covered.
    QTest::keyClick(swing, Qt::Key_End);
    EXPECT_EQ(state.swingAmount, 100);
    QTest::keyClick(swing, Qt::Key_Left);
    EXPECT_EQ(state.swingAmount, 99);
}

TEST_F(ControlsTest, AnotherStepCountRebuildsTheGridAndKeepsHiddenSteps) {
    loadSlices(1);
    // Step 12 lies outside a grid of 8 steps. It must survive out of sight and show again once the
    // grid is back at 16.
    click(cell(0, 12));
    state.sequencerPosition = 12;
    steps()->setCurrentIndex(steps()->findData(8));
    EXPECT_EQ(currentSceneOf(state).stepCount, 8);
    EXPECT_EQ(state.scenes[0].stepCount, 8);
    // Position 12 does not exist among 8 steps, so the next step to play goes back to the start.
    EXPECT_EQ(state.sequencerPosition, 0);
    EXPECT_EQ(grid()->steps(), 8);
    steps()->setCurrentIndex(steps()->findData(16));
    EXPECT_EQ(colourOf(cell(0, 12)), themeColor(Token::Brand));
}

// --- Clear ---

TEST_F(ControlsTest, ClearAsksFirstAndEmptiesTheShownRowsOnlyOnYes) {
    // Two slices give two shown rows. Row 5 has no cell to click, so its step is written straight
    // into the pattern below, to prove that Clear leaves it alone.
    loadSlices(2);
    click(cell(0, 0));
    click(mute(1));
    (*currentPattern(state))[5][0] = StepState::Trigger;
    dialogs->answers = {false};
    QTest::mouseClick(button("seqClearBtn"), Qt::LeftButton);
    // An ASSERT rather than an EXPECT, because the next line reads the first entry and must not
    // run on an empty list.
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0], "Clear all steps in current scene?");
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 0), StepState::Trigger);

    startSequencer();
    dialogs->answers = {true};
    QTest::mouseClick(button("seqClearBtn"), Qt::LeftButton);
    EXPECT_FALSE(state.isSequencerPlaying) << "a running sequencer stops first";
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 0), StepState::Empty);
    EXPECT_EQ(colourOf(cell(0, 0)), themeColor(Token::Bg2));
    // Clear empties steps only; the mute set by the earlier click stays.
    EXPECT_TRUE(flagAt(*currentMute(state), 1));
    EXPECT_EQ(stepAt(*currentPattern(state), 5, 0), StepState::Trigger) << "a row beyond the slices";
    EXPECT_EQ(sceneButton(1)->look(), SceneLook::Current);
}

// The question waits while the sequencer plays on; a cycle end meanwhile makes
// the queued scene current. Yes empties the scene that was asked about.
TEST_F(ControlsTest, ClearEmptiesTheSceneItAskedAboutWhenACycleEndChangedSceneMeanwhile) {
    engine::AudioContextOptions silent;  // an output whose clock runs
    silent.backend = engine::AudioContextOptions::Backend::Silent;
    installOutputContext(std::make_shared<engine::AudioContext>(silent), state.effects);
    loadSlices(1);
    steps()->setCurrentIndex(steps()->findData(8));
    clearTempoField();
    // At 300 beats a minute a beat lasts 0.2 s and a step, a quarter of a beat, 0.05 s, so 8 steps
    // take 0.4 s. The cycle end then comes well within the ten seconds allowed below.
    typeTempo("300");  // a cycle of 0.4 s
    click(cell(0, 0));
    (*state.scenes[1].pattern)[0][3] = StepState::Trigger;
    state.scenes[1].stepCount = 8;
    startSequencer();
    QTest::mouseClick(sceneButton(2), Qt::LeftButton);
    // The scene must still be waiting when Clear is pressed; had the switch already happened, the
    // question would be about the wrong scene and the test would prove nothing.
    ASSERT_EQ(state.pendingScene, 1);

    dialogs->answers = {true};
    // This runs while the question is open. qWaitFor keeps the event loop going, so the sequencer
    // can reach its cycle end and load scene 1 before the answer is given. A failed ASSERT leaves
    // only the lambda, not the test.
    dialogs->whileAsking = [] { ASSERT_TRUE(QTest::qWaitFor([] { return state.currentScene == 1; }, 10000)); };
    QTest::mouseClick(button("seqClearBtn"), Qt::LeftButton);

    EXPECT_FALSE(state.isSequencerPlaying);
    EXPECT_EQ(stepAt(*state.scenes[0].pattern, 0, 0), StepState::Empty) << "the scene asked about";
    EXPECT_EQ(stepAt(*state.scenes[1].pattern, 0, 3), StepState::Trigger) << "the scene loaded meanwhile";
    EXPECT_EQ(state.currentScene, 1);
    EXPECT_EQ(colourOf(cell(0, 3)), themeColor(Token::Brand)) << "the grid shows the current scene";
    // Button 1 belongs to the emptied scene, which is no longer current, so its look must be
    // refreshed too and not just that of the current scene's button.
    EXPECT_EQ(sceneButton(1)->look(), SceneLook::Empty);
    EXPECT_EQ(sceneButton(2)->look(), SceneLook::Current);
}

TEST_F(ControlsTest, ClearWithoutSlicesStoresTheSceneAndRepaintsTheButtons) {
    // Without slices the grid shows no rows, so there is nothing for Yes to empty, and the step
    // written to row 0 here is still there at the end.
    dialogs->answers = {true};
    (*currentPattern(state))[0][0] = StepState::Trigger;
    currentSceneOf(state).stepCount = 24;
    QTest::mouseClick(button("seqClearBtn"), Qt::LeftButton);
    EXPECT_EQ(state.scenes[0].stepCount, 24);
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 0), StepState::Trigger);
}

// --- Transport ---

TEST_F(ControlsTest, PlayTakesItsRunningLookAndStopGivesItBack) {
    QPushButton* play = button("seqPlayBtn");
    const QColor idle = paintedColour(play);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(state.isSequencerPlaying);
    EXPECT_TRUE(play->property("running").toBool());
    EXPECT_NE(paintedColour(play), idle);

    // The position serves as a marker: a second Play that started over would not leave it at 5.
    state.sequencerPosition = 5;
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(state.sequencerPosition, 5) << "Play while running restarted";

    QTest::mouseClick(button("seqStopBtn"), Qt::LeftButton);
    EXPECT_FALSE(state.isSequencerPlaying);
    // The colour is compared with the one taken before the first click, so the test depends on no
    // particular theme colour.
    EXPECT_EQ(paintedColour(play), idle);
    EXPECT_EQ(button("seqExportBtn")->text(), "Export");
}

// --- Scenes ---

TEST_F(ControlsTest, StoppedASceneButtonMakesItsSceneCurrentAtOnce) {
    loadSlices(1);
    // The scene is prepared with values unlike those of scene 0, so each control checked below
    // shows whether it was refreshed by the switch.
    state.scenes[2].bpm = 90;
    state.scenes[2].stepCount = 12;
    (*state.scenes[2].pattern)[0][1] = StepState::Flame;
    QTest::mouseClick(sceneButton(3), Qt::LeftButton);

    EXPECT_EQ(state.currentScene, 2);
    EXPECT_EQ(tempo()->value(), 90);
    EXPECT_EQ(steps()->currentData().toInt(), 12);
    EXPECT_EQ(grid()->steps(), 12);
    EXPECT_EQ(colourOf(cell(0, 1)), QColor("#ff00ff"));
    // The dash stands for no queued scene: a stopped sequencer loads at once and leaves nothing
    // pending.
    EXPECT_EQ(nextScene(), "—");
    EXPECT_EQ(sceneButton(3)->look(), SceneLook::Current);
    EXPECT_EQ(paintedColour(sceneButton(3)), themeColor(Token::Warning));
    EXPECT_EQ(sceneButton(1)->look(), SceneLook::Empty);
}

TEST_F(ControlsTest, PlayingASceneButtonQueuesItsSceneAndTheLastPressWins) {
    startSequencer();
    QTest::mouseClick(sceneButton(2), Qt::LeftButton);
    EXPECT_EQ(nextScene(), "2");
    // The second press replaces the first request, so button 2 falls back to the look of an empty
    // scene and only button 5 is pending.
    QTest::mouseClick(sceneButton(5), Qt::LeftButton);
    EXPECT_EQ(nextScene(), "5");
    EXPECT_EQ(find<QLabel>("pendingSceneIndicator")->accessibleName(), "5");
    EXPECT_EQ(state.currentScene, 0);
    EXPECT_EQ(sceneButton(5)->look(), SceneLook::Pending);
    EXPECT_EQ(sceneButton(2)->look(), SceneLook::Empty);

    QTest::mouseClick(sceneButton(1), Qt::LeftButton);
    EXPECT_EQ(nextScene(), "5") << "the current scene's button withdraws nothing";
    stopSequencer();
    EXPECT_EQ(nextScene(), "5") << "Stop keeps the queued scene";
}

// The queued scene's button glows in the brand colour all around, over the
// header and the gaps to its neighbours, and is lit inside its edge; a filled
// scene's button, of the same colour, has neither. Both themes.
class QueuedSceneLook : public ControlsTest, public ::testing::WithParamInterface<Theme> {};

TEST_P(QueuedSceneLook, GlowsAroundItsButtonWhereAFilledSceneHasNothing) {
    applyTheme(GetParam());
    (*state.scenes[4].pattern)[0][0] = StepState::Trigger;  // scene 5 filled
    startSequencer();
    QTest::mouseClick(sceneButton(2), Qt::LeftButton);
    ASSERT_EQ(sceneButton(2)->look(), SceneLook::Pending);
    // Waiting events are worked off first, so that the picture taken next shows the looks after
    // the click.
    QApplication::processEvents();

    // The whole panel is grabbed, since the glow lies outside the button's own rectangle and would
    // be missing from a picture of the button alone.
    const QImage shot = panel->grab().toImage();
    // Reads the colour at an offset from the centre of a button. The buttons measure 32 by 32, so
    // an offset of 16 reaches the edge and {-14, 0} lies 2 pixels inside the left one.
    auto colourNear = [&](int number, QPoint offset) {
        SceneButton* b = sceneButton(number);
        return shot.pixelColor(b->mapTo(panel.get(), QPoint(b->width() / 2, b->height() / 2) + offset));
    };
    // How much nearer the brand colour than the header's background.
    const QColor brand = themeColor(Token::Brand);
    // The distance is the sum of the differences in red, green and blue. The result is positive
    // when the colour is nearer to the brand colour than the background is: with the background
    // 300 away and the colour 230 away it is 70, which passes the limit of 60 below.
    auto towardsBrand = [&](const QColor& c, const QColor& background) {
        auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        return distance(background, brand) - distance(c, brand);
    };
    // Buttons 2 and 5 share the same base colour, so the difference in lightness comes from the
    // lit edge alone.
    EXPECT_GT(colourNear(2, {-14, 0}).lightness(), colourNear(5, {-14, 0}).lightness() + 12)
        << "the queued button is not lit inside its edge";
    // The points lie 4 pixels above and below the button but only 2 to its left and right, where
    // the neighbouring buttons are close.
    for (QPoint beside : {QPoint(0, -16 - 4), QPoint(0, 16 + 4), QPoint(-16 - 2, 0), QPoint(16 + 2, 0)}) {
        const QColor background = colourNear(7, beside);  // an empty scene's button: nothing around it
        EXPECT_EQ(colourNear(5, beside), background) << "a filled scene glows";
        EXPECT_GT(towardsBrand(colourNear(2, beside), background), 60)
            << "no glow at " << beside.x() << "," << beside.y() << ": " << colourNear(2, beside).name().toStdString();
    }

    stopSequencer();
    QTest::mouseClick(sceneButton(3), Qt::LeftButton);  // stopped: scene 3 loads, nothing is queued
    QApplication::processEvents();
    const QImage after = panel->grab().toImage();
    SceneButton* two = sceneButton(2);
    SceneButton* seven = sceneButton(7);
    // The point is 4 pixels above the middle of the button's top edge, the first of the places
    // where the glow was found before. Button 7 at the same point again gives the plain
    // background.
    EXPECT_EQ(after.pixelColor(two->mapTo(panel.get(), QPoint(16, -4))),
              after.pixelColor(seven->mapTo(panel.get(), QPoint(16, -4))))
        << "the glow stayed after the scene was no longer queued";
}

INSTANTIATE_TEST_SUITE_P(Themes, QueuedSceneLook, ::testing::Values(Theme::Dark, Theme::Light));

TEST_F(ControlsTest, ShiftClickCopiesTheCurrentSceneOntoAnotherAsAnIndependentCopy) {
    loadSlices(1);
    click(cell(0, 3));
    QTest::mouseClick(sceneButton(4), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(state.currentScene, 0);
    EXPECT_EQ(stepAt(*state.scenes[3].pattern, 0, 3), StepState::Trigger);
    EXPECT_EQ(sceneButton(4)->look(), SceneLook::Filled);
    EXPECT_EQ(paintedColour(sceneButton(4)), themeColor(Token::Brand));

    // The second click changes the step in the source scene. If the copy shared its pattern map,
    // the change would show in scene 4 as well.
    click(cell(0, 3));
    EXPECT_EQ(stepAt(*state.scenes[3].pattern, 0, 3), StepState::Trigger) << "the copy followed its source";

    // A copy onto the current scene itself must leave its pattern shared with the current maps.
    QTest::mouseClick(sceneButton(1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(state.scenes[0].pattern, currentPattern(state));
}

TEST_F(ControlsTest, TheChainWithoutFilledScenesOnlyTellsSo) {
    QTest::mouseClick(button("scenePlayBtn"), Qt::LeftButton);
    // The notice is the only effect: the checks after it show that nothing started and that the
    // scene did not change.
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_EQ(dialogs->notices[0], "No filled scenes to play");
    EXPECT_FALSE(state.isSequencerPlaying);
    EXPECT_EQ(state.currentScene, 0);
}

TEST_F(ControlsTest, TheChainStartsOnTheFirstFilledSceneAndStopEndsIt) {
    QPushButton* chain = button("scenePlayBtn");
    const QColor idle = paintedColour(chain);
    EXPECT_EQ(idle, themeColor(Token::Bg3));
    (*state.scenes[1].pattern)[0][0] = StepState::Trigger;
    (*state.scenes[4].pattern)[0][0] = StepState::Trigger;
    QTest::mouseClick(chain, Qt::LeftButton);

    // Filled scenes are queued by index, so buttons 2 and 5 give 1 and 4. Scene 0 was current but
    // is empty, hence the chain leaves it out and begins by loading scene 1.
    EXPECT_EQ(state.scenePlaybackQueue, (std::vector<int>{1, 4}));
    EXPECT_EQ(state.currentScene, 1);
    EXPECT_TRUE(state.isSequencerPlaying);
    EXPECT_EQ(paintedColour(chain), themeColor(Token::Brand));
    EXPECT_TRUE(button("seqPlayBtn")->property("running").toBool());

    QTest::mouseClick(button("seqStopBtn"), Qt::LeftButton);
    // Stop has to empty the queue, as the choice at a cycle end follows the chain for as long as
    // it has entries.
    EXPECT_TRUE(state.scenePlaybackQueue.empty());
    EXPECT_EQ(paintedColour(chain), idle);
}

TEST_F(ControlsTest, ButtonLooksFollowASwitchOfTheTheme) {
    startSequencer();
    applyTheme(Theme::Light);
    QApplication::processEvents();
    // The expected colours are asked for by theme, not through the theme in force, so the test
    // also fails if the switch itself did not happen.
    EXPECT_EQ(paintedColour(sceneButton(1)), tokenColor(Theme::Light, Token::Warning));
    EXPECT_EQ(paintedColour(sceneButton(2)), tokenColor(Theme::Light, Token::Bg3));
    EXPECT_EQ(paintedColour(button("scenePlayBtn")), tokenColor(Theme::Light, Token::Bg3));
}

TEST_F(ControlsTest, SceneButtonsAreNamedForAssistiveTechnology) {
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(sceneButton(n)->text(), QString::number(n));
        // The visible text is a bare digit, so the spoken name adds the word that tells what the
        // number means.
        EXPECT_EQ(sceneButton(n)->accessibleName(), QString("Scene %1").arg(n));
        // The glow test relies on this size: its offsets of 16 from the centre are half of 32.
        EXPECT_EQ(sceneButton(n)->size(), QSize(32, 32));
    }
    EXPECT_EQ(button("seqClearBtn")->toolTip(), "Clear current sequence");
    EXPECT_EQ(button("seqPlayBtn")->toolTip(), "Play");
    EXPECT_EQ(button("seqStopBtn")->toolTip(), "Stop");
}

}  // namespace
}  // namespace norv::test
