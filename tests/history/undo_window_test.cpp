// Undo and redo through the window: every edit the user can make is one step
// that Undo takes back value for value and Redo gives again.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <random>
#include <string>

#include "playing/master_volume.h"
#include "playing/slice_playing.h"
#include "audio/engine/audio_buffer.h"
#include "editor/editor_actions.h"
#include "editor/editor_window_fixture.h"
#include "effects/rack/effects_rack.h"
#include "effects/rack/knob.h"
#include "io/project_document.h"
#include "model/history.h"
#include "model/project_value.h"
#include "multitempo/multitempo_card.h"
#include "sequencer/sequencer_actions.h"
#include "io/project_archive_format.h"
#include "sequencer/sequencer_hooks.h"

namespace norv::test {
namespace {

// The text that saving would write for the current state. It is compared beside captureProject, so
// a difference that shows only in the saved document is noticed too.
std::string projectJson() { return projectDocumentText(projectDocumentOf(state)); }

// The edits in the table are free lambdas, not members of the fixture, so the using lines make
// public the protected members they need.
class UndoWindow : public EditorWindowTest {
public:
    // For the table's edits.
    using EditorWindowTest::controls;
    using EditorWindowTest::dialogs;
    using EditorWindowTest::importThroughButton;
    using EditorWindowTest::window;
    using EditorWindowTest::writeFile;

protected:
    // Leaves the bursts sample cut into eight slices with two steps set, all of it unsaved. These
    // edits are in the history as well, so a test that needs an empty one calls clearHistory
    // first.
    void SetUp() override {
        EditorWindowTest::SetUp();
        importBursts();
        sliceByGrid(GridDivision::Count, 8, false);
        clickStep(0, 0);
        clickStep(3, 4);
        QApplication::processEvents();
    }

    QPushButton* undoButton() { return window->findChild<QPushButton*>("undoButton"); }
    QPushButton* redoButton() { return window->findChild<QPushButton*>("redoButton"); }

    // The window is made active first because shortcuts reach only an active window. The key goes
    // to the window itself, not to a field inside it.
    void pressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        window->activateWindow();
        QTest::keyClick(window.get(), key, modifiers);
        QApplication::processEvents();
    }
};

// The name stands without its verb; the test puts "Undo " or "Redo " in front to get the tooltip.
struct EditCase {
    const char* step;  // the name the Undo button's tooltip gives
    std::function<void(UndoWindow&)> apply;
};

// Null when there is no card for slice 0, so the caller has to show the view with the cards first.
MultiTempoCard* firstCard(QWidget* window) {
    for (auto* card : window->findChildren<MultiTempoCard*>())
        if (card->accessibleName() == "Slice 0") return card;
    return nullptr;
}

// The edits run one after another in a single test, each from the project SetUp left. Each must
// really change that project, and slice numbers have to stay below eight.
const std::vector<EditCase>& editCases() {
    static const std::vector<EditCase> cases{
        {"Delete slice", [](UndoWindow&) { removeSlice(2); }},
        {"Change slice volume", [](UndoWindow&) { changeSliceSetting(1, SliceParam::Volume, 0.3); }},
        {"Change slice pan", [](UndoWindow&) { changeSliceSetting(1, SliceParam::Pan, -0.5); }},
        {"Change fade out", [](UndoWindow&) { changeSliceSetting(4, SliceParam::FadeOut, 200); }},
        {"Change slice pitch", [](UndoWindow&) { changeSlicePitch(1, 7); }},
        {"Change slice mode", [](UndoWindow&) { changeSliceMode(1, SliceMode::Loop); }},
        {"Reverse slice", [](UndoWindow&) { changeSliceReverse(1, true); }},
        {"Move slice start", [](UndoWindow&) { releaseSliceEdgeSlider(3, SliceParam::Start, 0.8); }},
        {"Auto Detect", [](UndoWindow& t) { QTest::mouseClick(t.controls().detectBtn, Qt::LeftButton); }},
        {"Slice by Grid", [](UndoWindow&) { sliceByGrid(GridDivision::Count, 3, false); }},
        {"Clear slices",
         [](UndoWindow& t) {
             // The confirmation takes its answer from this queue during the click, so the answer
             // has to be there beforehand.
             t.dialogs->answers.push_back(true);
             QTest::mouseClick(t.controls().clearBtn, Qt::LeftButton);
         }},
        {"Delete sample",
         [](UndoWindow& t) {
             t.dialogs->answers.push_back(true);
             QTest::mouseClick(t.controls().deleteSampleBtn, Qt::LeftButton);
         }},
        {"Import sample",
         [](UndoWindow& t) {
             t.importThroughButton(t.writeFile("other.wav", encodeWavFile(std::vector<float>(9600, 0.2f), kRate)));
         }},
        {"Change step", [](UndoWindow&) { clickStep(5, 9); }},
        {"Mute", [](UndoWindow&) { clickMute(1); }},
        {"Solo", [](UndoWindow&) { clickSolo(2); }},
        {"Change step count",
         [](UndoWindow& t) {
             QComboBox* steps = t.controls().stepCountSelect;
             // Looked up by the item's data, so the wording and order of the list do not matter.
             steps->setCurrentIndex(steps->findData(32));
         }},
        {"Change tempo", [](UndoWindow&) { changeTempo("97"); }},
        {"Change swing", [](UndoWindow& t) { t.controls().swingSlider->setValue(40); }},
        {"Clear scene",
         [](UndoWindow& t) {
             t.dialogs->answers.push_back(true);
             QTest::mouseClick(t.controls().seqClearBtn, Qt::LeftButton);
         }},
        {"Change scene",
         [](UndoWindow& t) { QTest::mouseClick(t.window->findChild<QPushButton*>("sceneBtn3"), Qt::LeftButton); }},
        {"Change Comp Ratio", [](UndoWindow&) { QTest::keyClick(findKnob(KnobId::CompRatio), Qt::Key_End); }},
        {"Change Reverb Mix", [](UndoWindow&) { QTest::keyClick(findKnob(KnobId::ReverbMix), Qt::Key_PageUp); }},
        {"Change reverb mode",
         [](UndoWindow& t) { t.window->findChild<QComboBox*>("reverbMode")->setCurrentIndex(1); }},
        {"Switch overdrive", [](UndoWindow&) { toggleEffect("overdrive", "overToggle"); }},
        {"Bypass", [](UndoWindow& t) { t.window->findChild<QCheckBox*>("effectsBypass")->setChecked(true); }},
        {"Change volume", [](UndoWindow& t) { t.controls().masterVolume->setValue(0.25); }},
        {"Change loop BPM",
         [](UndoWindow& t) {
             // The card is looked up only after the view is shown and its events have run. This
             // edit is the last in the table and leaves that view showing.
             t.window->showView(View::MultiTempo);
             QApplication::processEvents();
             firstCard(t.window.get())->bpmSlider()->setValue(200);
         }},
    };
    return cases;
}

// Each edit, then Undo: the project is the one before, value for value, and
// saves to the same document; Redo gives the one after.
TEST_F(UndoWindow, EveryEditIsOneStepThatUndoTakesBackAndRedoGivesAgain) {
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.step);
        // Closes whatever gesture the previous round left open, so that this edit cannot be merged
        // into an older step.
        endGesture();
        const ProjectValue before = captureProject(state);
        const std::string beforeJson = projectJson();
        // Counted relative to now, because the steps made in SetUp are already in the history.
        const int steps = undoStepCount();
        c.apply(*this);
        // Lets work that the edit put off until the event loop finish before the result is
        // captured.
        QApplication::processEvents();
        const ProjectValue after = captureProject(state);
        const std::string afterJson = projectJson();
        // An edit without effect would let the undo checks below pass without proving anything.
        ASSERT_FALSE(after == before) << "the edit changed nothing";
        ASSERT_EQ(undoStepCount(), steps + 1);
        ASSERT_TRUE(undoButton()->isEnabled());
        EXPECT_EQ(undoButton()->toolTip(), QString("Undo ") + c.step);

        QTest::mouseClick(undoButton(), Qt::LeftButton);
        EXPECT_TRUE(captureProject(state) == before);
        EXPECT_EQ(projectJson(), beforeJson);
        EXPECT_EQ(redoButton()->toolTip(), QString("Redo ") + c.step);

        QTest::mouseClick(redoButton(), Qt::LeftButton);
        EXPECT_TRUE(captureProject(state) == after);
        EXPECT_EQ(projectJson(), afterJson);
        // The undo that ended the previous round left a step to redo. The button is dark here only
        // because the new edit dropped that step.
        EXPECT_FALSE(redoButton()->isEnabled());

        // The next edit starts from the same project.
        undo();
        // Checked each round, since a project put back wrongly would spoil the cases that follow.
        ASSERT_TRUE(captureProject(state) == before);
    }
}

// What the user sees follows the value put back: the list, the count and the
// controls that show a setting.
TEST_F(UndoWindow, ViewsShowTheProjectPutBack) {
    QLabel* count = window->findChild<QLabel*>("sliceCount");
    // Three edits of different kinds make three steps without any endGesture between them.
    removeSlice(0);
    controls().swingSlider->setValue(30);
    controls().masterVolume->setValue(0.2);
    ASSERT_EQ(count->text(), "7");

    for (int i = 0; i < 3; ++i) QTest::mouseClick(undoButton(), Qt::LeftButton);
    EXPECT_EQ(count->text(), "8");
    EXPECT_EQ(controls().swingSlider->value(), 0);
    EXPECT_DOUBLE_EQ(controls().masterVolume->realValue(), kStartMasterVolume);
    EXPECT_EQ(controls().volumeValue->text(), "70");
    // Had the sliders reported the restored values as edits, that new step would have emptied the
    // redo list.
    EXPECT_EQ(redoStepCount(), 3) << "showing the values made no step";
}

// The slice count goes from 8 to 7 to 6 with the two removals. Two undos lead back to 8, Ctrl+Y
// gives 7, and Ctrl+Shift+Z, the other redo key, gives 6.
TEST_F(UndoWindow, KeysUndoAndRedoAndANewEditDropsWhatCouldBeRedone) {
    const ProjectValue start = captureProject(state);
    removeSlice(1);
    const ProjectValue one = captureProject(state);
    removeSlice(1);
    pressKeys(Qt::Key_Z, Qt::ControlModifier);
    pressKeys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(captureProject(state) == start);
    pressKeys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(captureProject(state) == one);
    pressKeys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state.slices.size(), 6u);

    // One step back, so that there is something to redo when the next edit comes.
    pressKeys(Qt::Key_Z, Qt::ControlModifier);
    changeSliceSetting(0, SliceParam::Volume, 0.5);
    EXPECT_EQ(redoStepCount(), 0);
    EXPECT_FALSE(redoButton()->isEnabled());
    // With nothing to redo, the tooltip falls back to the bare word.
    EXPECT_EQ(redoButton()->toolTip(), "Redo");
}

// Typing in the tempo field undoes the typing, not the project.
TEST_F(UndoWindow, ATextFieldKeepsItsOwnUndoKeys) {
    // Puts a step in the history that a project undo would take back. The count staying at 7 at
    // the end shows that the field kept the key.
    removeSlice(0);
    QSpinBox* tempo = controls().bpmInput;
    // The field can take the focus only while its view is showing and its window is active.
    window->showView(View::Sequencer);
    window->activateWindow();
    tempo->setFocus();
    QApplication::processEvents();
    QTest::keyClick(tempo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state.slices.size(), 7u);
}

// A slider held from press to release is one step; so is a burst of steps.
TEST_F(UndoWindow, AGestureIsOneStep) {
    const double volume = state.slices[2]->volume;
    // Four changes of the same setting with no endGesture between them join into one step, so a
    // single undo passes over 0.8 and 0.7 to the volume before the first.
    for (double v : {0.9, 0.8, 0.7, 0.6}) changeSliceSetting(2, SliceParam::Volume, v);
    EXPECT_EQ(undoButton()->toolTip(), "Undo Change slice volume");
    undo();
    EXPECT_EQ(state.slices[2]->volume, volume);

    // Two edge-slider moves, each ended by its release, are two steps.
    const double start = state.slices[3]->start;
    // A move leaves the gesture open and the release ends it. The first undo therefore lands on
    // 0.77, the value of the first release, and not on 0.78, where the second gesture was on its
    // way.
    moveSliceEdgeSlider(3, SliceParam::Start, 0.76);
    releaseSliceEdgeSlider(3, SliceParam::Start, 0.77);
    moveSliceEdgeSlider(3, SliceParam::Start, 0.78);
    releaseSliceEdgeSlider(3, SliceParam::Start, 0.79);
    undo();
    EXPECT_DOUBLE_EQ(state.slices[3]->start, 0.77);
    undo();
    EXPECT_DOUBLE_EQ(state.slices[3]->start, start);
}

// Two drags of a slice edge on the waveform: two steps.
TEST_F(UndoWindow, EachEdgeDragOnTheWaveformIsOneStep) {
    drawWaveform();
    // Half the height, well away from the top and bottom of the surface.
    const int y = surfaceHeight() / 2;
    chooseEditingSlice(0);
    // Index 0 is the project before any drag, 1 after the first and 2 after the second.
    std::vector<ProjectValue> values{captureProject(state)};
    for (double to : {0.2, 0.15}) {
        // The press lands three pixels right of the edge rather than on it; the check of dragMode
        // confirms that it still took hold of the end.
        const int from = xAt(state.slices[0]->end) + 3;
        // Waits out the double tap time, or the second press could be taken as a double tap with
        // the first.
        QTest::qWait(static_cast<int>(kDoubleTapMs) + 50);
        press({from, y});
        ASSERT_EQ(state.dragMode, SliceEdge::End);
        // Works only for a target left of the edge, as both are. Steps of 4 pixels can stop up to
        // 3 short, so the release is made at the exact target.
        for (int x = from; x >= xAt(to); x -= 4) moveHeld({x, y});
        release({xAt(to), y});
        values.push_back(captureProject(state));
        ASSERT_FALSE(values.back() == values[values.size() - 2]) << "the drag moved nothing";
    }
    pressKeys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(captureProject(state) == values[1]);
    pressKeys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(captureProject(state) == values[0]);
}

TEST_F(UndoWindow, TheButtonsTellWhatTheyWouldDo) {
    // Drops the steps made in SetUp, without which the Undo button would be lit from the start.
    clearHistory();
    EXPECT_FALSE(undoButton()->isEnabled());
    EXPECT_FALSE(redoButton()->isEnabled());
    EXPECT_EQ(undoButton()->accessibleName(), "Undo");
    EXPECT_EQ(redoButton()->accessibleName(), "Redo");
    removeSlice(0);
    EXPECT_TRUE(undoButton()->isEnabled());
    EXPECT_EQ(undoButton()->toolTip(), "Undo Delete slice");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(undoButton());
    ASSERT_NE(face, nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // An accessible press may carry out the click a little later, so the result is waited for
    // instead of read at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return state.slices.size() == 8u; }));
    EXPECT_FALSE(undoButton()->isEnabled());
    EXPECT_EQ(redoButton()->toolTip(), "Redo Delete slice");
}

// The title carries the unsaved mark; replacing unsaved work asks first,
// and No keeps it.
TEST_F(UndoWindow, UnsavedWorkIsMarkedAndNotDiscardedWithoutAsking) {
    EXPECT_EQ(window->windowTitle(), "Norv — bursts.wav •");
    // Counted here so that only requests made from now on matter.
    const std::size_t opened = dialogs->openRequests.size();
    dialogs->yesNoAnswers.push_back(false);
    QTest::mouseClick(controls().loadBtn, Qt::LeftButton);
    // Comparing the whole list also shows that the question was asked just once.
    EXPECT_EQ(dialogs->yesNoQuestions, std::vector<QString>{"Discard unsaved changes?"});
    EXPECT_EQ(dialogs->openRequests.size(), opened) << "No keeps the project";

    dialogs->yesNoAnswers.push_back(false);
    // Closing the window asks the same way, and No leaves it open. This is the second question of
    // the test.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());

    markProjectSaved();
    EXPECT_EQ(window->windowTitle(), "Norv — bursts.wav");
    removeSlice(0);
    EXPECT_EQ(window->windowTitle(), "Norv — bursts.wav •");
    // The mark depends on whether the project equals the saved one, not on whether edits were made
    // since.
    undo();
    EXPECT_EQ(window->windowTitle(), "Norv — bursts.wav") << "back to the saved project";
    // An empty path plays a cancelled file dialog. It is needed because the dialog now opens
    // without a question before it.
    dialogs->openPaths.push_back(std::nullopt);
    QTest::mouseClick(controls().audioFile, Qt::LeftButton);
    EXPECT_EQ(dialogs->yesNoQuestions.size(), 2u) << "nothing to lose: no question";
}

// A loaded project, unchanged, asks nothing; undoing the load brings the
// sample and slices before it back.
TEST_F(UndoWindow, LoadingIsAStepAndALoadedProjectIsSaved) {
    Project saved = state;
    // Built while there are eight slices; the removal below makes the current project differ, so a
    // load that did nothing would be noticed.
    const ByteBuffer archive = buildProjectArchive(projectDocumentOf(saved), *saved.audioBuffer, 0);
    const auto sample = state.audioBuffer;
    removeSlice(0);
    const ProjectValue beforeLoad = captureProject(state);
    dialogs->yesNoAnswers.push_back(true);
    dialogs->openPaths.push_back(writeFile("saved.zip", archive));
    QTest::mouseClick(controls().loadBtn, Qt::LeftButton);
    // Loading finishes after the click has returned, and its notice is the sign that it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->notices.empty(); }, 10000));
    EXPECT_EQ(state.slices.size(), 8u);
    EXPECT_FALSE(hasUnsavedChanges());
    EXPECT_EQ(window->windowTitle(), "Norv — saved");
    dialogs->openPaths.push_back(std::nullopt);
    // The dialog is cancelled this time. The number of questions stays at 1, since the loaded
    // project has nothing unsaved.
    QTest::mouseClick(controls().loadBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs->yesNoQuestions.size(), 1u);

    EXPECT_EQ(undoButton()->toolTip(), "Undo Load project");
    undo();
    EXPECT_TRUE(captureProject(state) == beforeLoad);
    // Compares the pointers: undo must bring back the very same buffer, not an equal copy.
    EXPECT_EQ(state.audioBuffer, sample);
    // The removal made before the load was never saved, so the project put back counts as unsaved
    // again.
    EXPECT_TRUE(hasUnsavedChanges());
}

// The title names the project by the file it was saved as or loaded from,
// and by the sample again once an import or a recording replaced it;
// undoing a load or an import gives back the name before it.
TEST_F(UndoWindow, TheTitleNamesTheProjectByTheFileItWasSavedAsOrLoadedFrom) {
    const ByteBuffer otherProject = buildProjectArchive(projectDocumentOf(state), *state.audioBuffer, 0);
    EXPECT_EQ(window->windowTitle(), "Norv — bursts.wav •");
    dialogs->savePaths.push_back(folder.filePath("My Song"));  // typed without its extension
    QTest::mouseClick(controls().saveBtn, Qt::LeftButton);
    // Saving ends after the click has returned too; the unsaved flag clearing shows that it is
    // through.
    ASSERT_TRUE(QTest::qWaitFor([] { return !hasUnsavedChanges(); }, 10000));
    EXPECT_TRUE(QFile::exists(folder.filePath("My Song.zip")));
    EXPECT_EQ(window->windowTitle(), "Norv — My Song");
    removeSlice(0);
    EXPECT_EQ(window->windowTitle(), "Norv — My Song •");
    undo();
    EXPECT_EQ(window->windowTitle(), "Norv — My Song") << "an edit undone keeps the name";

    // The project equals its saved form here, so the import has no question to ask and no answer
    // is queued.
    importThroughButton(writeFile("kick.wav", encodeWavFile(burstsInSilence(), kRate)));
    EXPECT_EQ(window->windowTitle(), "Norv — kick.wav •");
    undo();
    EXPECT_EQ(window->windowTitle(), "Norv — My Song") << "the saved project is back";

    dialogs->openPaths.push_back(writeFile("live.set.zip", otherProject));
    QTest::mouseClick(controls().loadBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->notices.empty(); }, 10000));
    EXPECT_EQ(dialogs->notices.back(), "Project loaded successfully!");
    // Only the last extension goes: live.set.zip is shown as live.set.
    EXPECT_EQ(window->windowTitle(), "Norv — live.set");
    undo();
    // The name goes back to the older file, but the saved project is now the loaded one, so what
    // undo puts back carries the mark.
    EXPECT_EQ(window->windowTitle(), "Norv — My Song •") << "undoing the load is a change since it";
    redo();
    EXPECT_EQ(window->windowTitle(), "Norv — live.set");

    // Stands in for a recording by calling the step that takes over a finished one, with a silent
    // buffer of 4800 frames.
    adoptImportedSample(engine::AudioBuffer::create(1, 4800, kRate), "recording_1.wav", 1280, {},
                        "Record sample");
    EXPECT_EQ(window->windowTitle(), "Norv — recording_1.wav •");
}

// A slice looping while its making is undone falls silent with it; the
// sounding slices that stay are left alone when only settings change.
TEST_F(UndoWindow, UndoLeavesNoVoiceOfASliceThatWent) {
    // Twelve slices instead of eight, so that slice 11 exists only until this step is undone.
    sliceByGrid(GridDivision::Count, 12, false);
    changeSliceMode(11, SliceMode::Loop);
    playSlice(11);
    ASSERT_TRUE(state.playingSources.contains(VoiceKey{11}));
    // The first undo takes back the loop mode, the second the grid and with it slice 11.
    undo();
    undo();
    ASSERT_EQ(state.slices.size(), 8u);
    EXPECT_TRUE(state.playingSources.empty());

    changeSliceMode(1, SliceMode::Loop);
    playSlice(1);
    ASSERT_TRUE(state.playingSources.contains(VoiceKey{1})) << "before the volume";
    // Makes a step that touches no slice. Neither the change nor its undo may stop the loop, as
    // the voice is checked after both.
    setMasterVolume(0.5);
    ASSERT_TRUE(state.playingSources.contains(VoiceKey{1}));
    undo();
    EXPECT_TRUE(state.playingSources.contains(VoiceKey{1}));
    // A looping slice does not end by itself, so it is stopped before the test does.
    stopAllSound();
}

// 2,000 random edits on 64 slices with the sequencer running; undo all the
// history holds, walking back through every project the edits made, then
// redo all; no voice ever plays a slice that is not there.
TEST_F(UndoWindow, ManyRandomEditsUndoAndRedoWhole) {
    sliceByGrid(GridDivision::Count, 64, false);
    // Steps on every third row, spread over the 16 columns, give the running sequencer something
    // to play.
    for (int row = 0; row < 64; row += 3) clickStep(row, row % 16);
    // The history has to start empty so that its steps match the projects collected in made one
    // for one.
    clearHistory();
    std::vector<ProjectValue> made{captureProject(state)};  // the start, then each edit's project
    startSequencer();
    // A fixed seed gives the same edits on each run, so a failure can be repeated.
    std::mt19937 random(26);
    // Gives 0 to n - 1; n must be above zero because it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto noVoiceOfAMissingSlice = [&] {
        for (const auto& [key, voice] : state.playingSources)
            if (const int* position = std::get_if<int>(&key))
                ASSERT_LT(*position, static_cast<int>(state.slices.size()));
    };
    for (int i = 0; i < 2000; ++i) {
        // Without this, two volume changes in a row on one slice could join into one step and the
        // count below would be off.
        endGesture();
        const int slices = static_cast<int>(state.slices.size());
        // Below eight slices the grid is cut anew, to 8 up to 71 slices. This also keeps
        // pick(slices) from ever dividing by zero.
        switch (slices < 8 ? 0 : pick(8)) {
        case 0: sliceByGrid(GridDivision::Count, 8 + pick(64), false); break;
        case 1: removeSlice(pick(slices)); break;
        case 2: changeSliceSetting(pick(slices), SliceParam::Volume, pick(100) / 100.0); break;
        case 3: changeSlicePitch(pick(slices), pick(24) - 12); break;
        case 4: clickStep(pick(slices), pick(16)); break;
        case 5: clickMute(pick(slices)); break;
        case 6: setMasterVolume(pick(100) / 100.0); break;
        case 7: changeSliceMode(pick(slices), pick(2) ? SliceMode::Loop : SliceMode::Shot); break;
        }
        ProjectValue now = captureProject(state);
        // An edit may choose the value already set, which changes nothing and makes no step.
        // Adding only changed projects keeps made exactly one longer than the number of steps
        // made.
        if (!(now == made.back())) made.push_back(std::move(now));
        // Running the event loop now and then lets the sequencer start voices in the middle of the
        // edits.
        if (i % 50 == 0) QApplication::processEvents();
    }
    const int steps = undoStepCount();
    // The history drops its oldest steps beyond the limit, so it may hold fewer than were made.
    ASSERT_EQ(steps, std::min<int>(kHistoryMaxSteps, static_cast<int>(made.size()) - 1));
    for (int i = 1; i <= steps; ++i) {
        ASSERT_TRUE(undo());
        // The last entry is the current project, so undo number i must match the i-th entry before
        // it. With 5 projects and 4 steps, the first undo is compared with made[3] and the fourth
        // with made[0].
        ASSERT_TRUE(captureProject(state) == made[made.size() - 1 - i]) << "undo " << i;
        // Gives the sequencer time to play between undos, so that voices are sounding when slices
        // vanish.
        if (i % 25 == 0) QTest::qWait(1);
        noVoiceOfAMissingSlice();
    }
    // The history is used up, and a further undo must say so by returning false.
    EXPECT_FALSE(undo());
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(redo());
        if (i % 25 == 0) QTest::qWait(1);
        noVoiceOfAMissingSlice();
    }
    // The redos together have to end exactly where the last edit left the project.
    EXPECT_TRUE(captureProject(state) == made.back());
    stopSequencer();
}

}  // namespace
}  // namespace norv::test
