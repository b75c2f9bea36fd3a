/*
 * Checks the started window control by control: texts, ranges, tooltips, accessible names and the
 * switching of views and modes. Most tests start a window through the fixture and find widgets by
 * object name or through controls(), so renaming an object breaks them. Tables hold the expected
 * values, and loops compare them with the live widgets. The last test needs no window and drives a
 * ValueSlider directly.
 */
#include "window_fixture.h"

#include "model/state.h"
#include "support/accessible_actions.h"
#include "widgets/value_slider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using namespace norv;
using norv::test::doAccessibleAction;
using norv::test::WindowTest;

using WindowControlsTest = WindowTest;

namespace {

// The text is held as UTF-8 bytes, as some labels have symbols outside ASCII, and is decoded when
// compared.
struct TextCase {
    const char* name;
    const char* text;
};

// Every named control that shows a fixed text at start.
constexpr TextCase kTexts[] = {
    {"appTitle", "Norv"},
    {"appVersion", "v0.1.0"},
    {"sliceCount", "0"},
    {"saveBtn", "Save Project"},
    {"loadBtn", "Load Project"},
    {"editorTabBtn", "Editor"},
    {"sequencerTabBtn", "Sequencer"},
    {"multiTempoTabBtn", "Multi-Tempo"},
    {"audioFile", "+ Import"},
    {"recBtn", "● REC"},
    {"deleteSampleBtn", "🗑 Delete"},
    {"sensitivityValue", "50%"},
    {"detectBtn", "Auto Detect"},
    {"clearBtn", "Clear"},
    {"exportBtn", "Export WAV"},
    {"midiModeTrigger", "Trigger"},
    {"midiModeSampler", "Sampler"},
    {"midiModeHint", "Each key triggers a different slice"},
    {"zoomValue", "1"},
    {"volumeValue", "70"},
    {"scenePlayBtn", "▶"},
    {"pendingSceneIndicator", "—"},
    {"seqClearBtn", "CLEAR"},
    {"seqPlayBtn", "▶"},
    {"seqStopBtn", "■"},
    {"seqExportBtn", "Export"},
    {"seqExportMidiBtn", "Export MIDI"},
    {"seqExportSongBtn", "Export Song"},
    {"multiTempoPlayBtn", "▶"},
    {"multiTempoStopBtn", "■"},
    {"multiTempoRecBtn", "REC"},
};

// A widget that is neither button nor label gives a marker that matches no table entry, so a
// control of the wrong kind shows up as a failed comparison.
QString textOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return "<no text>";
}

// Values are in the units the user sees, not the whole-number positions that the underlying slider
// counts in.
struct SliderCase {
    const char* name;
    double minimum, maximum, step, start;
};

constexpr SliderCase kSliders[] = {
    {"sensitivity", 0.1, 1, 0.05, 0.5},
    {"zoom", 1, 10, 0.5, 1},
    {"masterVolume", 0, 1, 0.01, 0.7},
};

}  // namespace

TEST_F(WindowControlsTest, NamedControlsShowTheirStartTexts) {
    MainWindow& w = start();
    for (const TextCase& c : kTexts) {
        QWidget* control = w.findChild<QWidget*>(c.name);
        // Ends the test at the first missing control, since the next line would use the null
        // pointer.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(textOf(control), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(WindowControlsTest, FractionalSlidersHaveTheirRangeStepAndStart) {
    MainWindow& w = start();
    for (const SliderCase& c : kSliders) {
        auto* s = w.findChild<ValueSlider*>(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(s->realMinimum(), c.minimum) << c.name;
        EXPECT_DOUBLE_EQ(s->realMaximum(), c.maximum) << c.name;
        EXPECT_DOUBLE_EQ(s->realStep(), c.step) << c.name;
        EXPECT_DOUBLE_EQ(s->realValue(), c.start) << c.name;
        // The ends are reachable and one step moves by `step`.
        s->setValue(s->minimum());
        // setValue takes a position while realValue gives the real number, so this checks the
        // conversion at the lower end.
        EXPECT_DOUBLE_EQ(s->realValue(), c.minimum) << c.name;
        s->setValue(s->maximum());
        EXPECT_DOUBLE_EQ(s->realValue(), c.maximum) << c.name;
        // One position down is one step: zoom goes from 10 to 9.5, sensitivity from 1 to 0.95. The
        // comparison has a tolerance because the expected value is itself a rounded subtraction.
        s->setValue(s->maximum() - 1);
        EXPECT_NEAR(s->realValue(), c.maximum - c.step, 1e-9) << c.name;
    }
}

TEST_F(WindowControlsTest, SequencerFieldsStartAt120BpmNoSwingAnd16Steps) {
    MainWindow& w = start();
    auto* bpm = w.findChild<QSpinBox*>("bpmInput");
    ASSERT_NE(bpm, nullptr);
    EXPECT_EQ(bpm->minimum(), 40);
    EXPECT_EQ(bpm->maximum(), 300);
    EXPECT_EQ(bpm->value(), 120);
    auto* swing = w.findChild<QSlider*>("swingSlider");
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->minimum(), 0);
    EXPECT_EQ(swing->maximum(), 100);
    EXPECT_EQ(swing->value(), 0);

    auto* steps = w.findChild<QComboBox*>("stepCountSelect");
    ASSERT_NE(steps, nullptr);
    // The number is the item's data and the text its label; the selected step count is read from
    // the data, so a label can be reworded without changing it.
    const std::pair<int, const char*> expected[] = {{8, "8 — 2/4"},   {12, "12 — 3/4 / 6/8"}, {16, "16 — 4/4"},
                                                    {20, "20 — 5/4"}, {24, "24 — 6/4"},       {28, "28 — 7/4"},
                                                    {32, "32 — 4/4 double"}};
    // Has to hold before the loop, which indexes the seven expected entries.
    ASSERT_EQ(steps->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(steps->itemData(i).toInt(), expected[i].first);
        EXPECT_EQ(steps->itemText(i), QString::fromUtf8(expected[i].second));
    }
    EXPECT_EQ(steps->currentData().toInt(), 16);
}

TEST_F(WindowControlsTest, StartStateOfTheEditor) {
    start();
    // The window has been shown by start(), so this is not false merely for want of a visible
    // window.
    EXPECT_FALSE(controls().sampleInfo->isVisible());
    EXPECT_TRUE(controls().midiModeTrigger->isChecked());
    EXPECT_FALSE(controls().midiModeSampler->isChecked());
}

TEST_F(WindowControlsTest, TooltipsAndTheRoundThemeSwitch) {
    start();
    EXPECT_EQ(controls().themeToggle->toolTip(), "Alternar tema claro/escuro");
    EXPECT_EQ(controls().themeToggle->size(), QSize(32, 32));
    EXPECT_EQ(controls().scenePlayBtn->toolTip(), "Play all filled scenes sequentially");
    EXPECT_EQ(controls().multiTempoRecBtn->toolTip(), "Gravar para WAV");
}

TEST_F(WindowControlsTest, ContainersForTheOtherPanelsExist) {
    // The search by name goes through all descendants, so panels in views that are not on show are
    // found too.
    MainWindow& w = start();
    for (const char* name : {"editor-tab", "sequencer-tab", "multitempo-tab", "waveform", "slicesList", "sceneBtns",
                             "sequencerGrid", "multiTempoGrid", "keyboard-black", "keyboard-white", "effectsRack",
                             "compPedal", "decimPedal", "overPedal", "reverbPedal", "bypassPedal"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(WindowControlsTest, EveryControlHasAnAccessibleName) {
    MainWindow& w = start();
    // Controls are gathered by class, not from a list of names, so a new button, slider, drop-down
    // or spin box is checked without touching this test.
    QList<QWidget*> controlsToCheck;
    for (auto* b : w.findChildren<QAbstractButton*>()) controlsToCheck << b;
    // QAbstractSlider is also the base of QScrollBar, hence the filter in the loop.
    for (auto* s : w.findChildren<QAbstractSlider*>()) controlsToCheck << s;
    for (auto* c : w.findChildren<QComboBox*>()) controlsToCheck << c;
    for (auto* s : w.findChildren<QSpinBox*>()) controlsToCheck << s;
    for (QWidget* c : controlsToCheck) {
        // Scroll bars are parts of the scroll areas, not controls of their own.
        if (c->inherits("QScrollBar")) continue;
        // As assistive technology reads it: a set name, or the text.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(iface, nullptr);
        // The object name in the message tells which control lacks a name; it is blank for a
        // control without one.
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << c->objectName().toStdString();
    }
    EXPECT_EQ(controls().themeToggle->accessibleName(), "Toggle theme");
}

TEST_F(WindowControlsTest, TabsMakeExactlyOneViewActive) {
    MainWindow& w = start();
    // The editor comes last, so its tab is the active one when it is clicked again after the loop.
    struct {
        QPushButton* tab;
        const char* view;
    } cases[] = {{controls().sequencerTabBtn, "sequencer-tab"},
                 {controls().multiTempoTabBtn, "multitempo-tab"},
                 {controls().editorTabBtn, "editor-tab"}};
    QPushButton* tabs[] = {controls().editorTabBtn, controls().sequencerTabBtn, controls().multiTempoTabBtn};
    for (auto& c : cases) {
        QTest::mouseClick(c.tab, Qt::LeftButton);
        EXPECT_EQ(controls().views->currentWidget()->objectName(), c.view);
        // Compares every tab with the clicked one, which catches both a tab that stays checked and
        // one that fails to become checked.
        for (QPushButton* t : tabs) EXPECT_EQ(t->isChecked(), t == c.tab) << t->text().toStdString();
    }
    // A second click on the active tab keeps it active.
    QTest::mouseClick(controls().editorTabBtn, Qt::LeftButton);
    EXPECT_TRUE(controls().editorTabBtn->isChecked());
    EXPECT_EQ(w.activeView(), View::Editor);
}

// Assistive technology toggles a checkable button without a click: tabs and
// mode buttons switch all the same.
TEST_F(WindowControlsTest, TabsAndModeButtonsFollowTheAccessibleToggle) {
    MainWindow& w = start();
    // The action goes through the accessibility interface, so code tied only to the clicked signal
    // would miss it.
    doAccessibleAction(controls().sequencerTabBtn);
    EXPECT_EQ(w.activeView(), View::Sequencer);
    EXPECT_FALSE(controls().editorTabBtn->isChecked());
    doAccessibleAction(controls().editorTabBtn);
    EXPECT_EQ(w.activeView(), View::Editor);

    doAccessibleAction(controls().midiModeSampler);
    // The mode is read from the shared state as well as from the buttons, since a button could
    // look checked without the mode having changed.
    EXPECT_EQ(state.midiMode, MidiMode::Sampler);
    EXPECT_FALSE(controls().midiModeTrigger->isChecked());
    EXPECT_EQ(controls().midiModeHint->text(),
              "Selected slice plays at different pitches (use MIDI or keyboard QWERTY)");
    // Going back shows that the toggle works in both directions.
    doAccessibleAction(controls().midiModeTrigger);
    EXPECT_EQ(state.midiMode, MidiMode::Trigger);
    EXPECT_TRUE(controls().midiModeTrigger->isChecked());
}

TEST(ValueSlider, SnapsToStepsWithinItsRangeAndReportsRealValues) {
    ValueSlider s(0.1, 1, 0.05, 0.5);
    // Lies outside the slider's range, so a signal that does not arrive cannot pass for a reported
    // value.
    double reported = -1;
    QObject::connect(&s, &ValueSlider::realValueChanged, [&](double v) { reported = v; });
    // Steps count from the minimum, 0.1. 0.62 is 10.4 steps up and snaps to 10, giving 0.6; 0.63
    // is 10.6 steps up and snaps to 11, giving 0.65. 5 and -3 are held to the ends, and 0.35 is
    // already on a step.
    struct {
        double set, expected;
    } cases[] = {{0.62, 0.6}, {0.63, 0.65}, {5, 1}, {-3, 0.1}, {0.35, 0.35}};
    for (auto c : cases) {
        s.setRealValue(0.8);  // a value no case expects, so each change is signalled
        s.setRealValue(c.set);
        EXPECT_DOUBLE_EQ(s.realValue(), c.expected) << c.set;
        // The signal must carry the snapped value, not the one passed in.
        EXPECT_DOUBLE_EQ(reported, c.expected) << c.set;
    }
}
