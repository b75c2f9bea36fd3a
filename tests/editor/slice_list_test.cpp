/*
 * Works the entries of the slice list with clicks, drags and key presses, and compares the widgets
 * with the slice records in the editor state. A test fills the state with makeSlices, builds the
 * entries with updateSlicesList or unfolded, acts on an entry and then reads both sides. After a
 * test writes to the state itself, it has to rebuild the list before looking at the widgets; after
 * a gesture it reads them without a rebuild, because the gesture has to refresh its entry. The
 * highlight (selectedSlice, an index) and the editing slice (selectedSliceForEditing, a record)
 * are separate selections, and many tests check that a gesture changes the right one.
 */
#include <QLabel>
#include <QPushButton>

#include "editor/slice_list/slice_entry_arrow.h"
#include "editor/slice_list/slice_slider_row.h"
#include "slice_list_fixture.h"
#include "support/accessible_actions.h"
#include "support/scripted_dialogs.h"
#include "widgets/theme.h"

using namespace norv;
using namespace norv::test;

// Twenty-one slices reach past the last key letter: index 18 still has ª, while 19 shows a
// question mark. The note keeps rising one semitone per index from C4, so index 13 is an octave
// and one semitone up, C#5.
TEST_F(SliceList, OneEntryPerSliceWithNameBadgeAndCount) {
    makeSlices(21);
    updateSlicesList();

    for (int i = 0; i < 21; ++i) {
        // Stops the test here when an entry is missing, since the next lines dereference it.
        ASSERT_TRUE(entry(i)) << i;
        EXPECT_EQ(entry(i)->nameLabel()->text(), "Slice " + QString::number(i));
        EXPECT_TRUE(entry(i)->isVisible()) << i;
    }
    EXPECT_EQ(controls().sliceCount->text(), "21");
    EXPECT_EQ(entry(0)->badge()->text(), "A (C4)");
    EXPECT_EQ(entry(13)->badge()->text(), "O (C#5)");
    EXPECT_EQ(entry(18)->badge()->text(), "ª (F#5)");
    EXPECT_EQ(entry(19)->badge()->text(), "? (G5)");
    EXPECT_EQ(entry(0)->playButton()->text(), "▶ PLAY");
    EXPECT_EQ(entry(0)->stopButton()->text(), "■ STOP");
    EXPECT_EQ(entry(0)->parentWidget(), controls().slicesList);
}

// The fold is an optional: makeSlices leaves it folded, and nullopt, the value of a restored
// slice, counts as unfolded.
TEST_F(SliceList, NewSlicesShowFoldedRestoredOnesUnfolded) {
    makeSlices(2);
    state.slices[1]->expanded = std::nullopt;
    updateSlicesList();

    EXPECT_TRUE(entry(0)->playButton()->isVisible());
    // A folded entry may have no controls at all or hidden ones; both are accepted.
    EXPECT_TRUE(!entry(0)->controls() || !entry(0)->controls()->isVisible());
    EXPECT_EQ(entry(0)->arrow()->angle(), -90);
    ASSERT_TRUE(entry(1)->controls());
    EXPECT_TRUE(entry(1)->controls()->isVisible());
    EXPECT_EQ(entry(1)->arrow()->angle(), 0);
    EXPECT_EQ(entry(1)->shotButton()->text(), "SHOT");
    EXPECT_EQ(entry(1)->loopButton()->text(), "LOOP");
    EXPECT_EQ(entry(1)->exportButton()->text(), "Export");
    EXPECT_EQ(entry(1)->deleteButton()->text(), "Delete");
}

// The second rebuild has to reuse the three widgets and append one, so pointers are compared and
// not contents. Replacing widgets would lose focus or break a drag in progress.
TEST_F(SliceList, RebuildsKeepTheEntryWidgetsAndFollowTheRecord) {
    makeSlices(3);
    updateSlicesList();
    const auto before = sliceEntries();
    state.slices[2]->expanded = true;
    state.slices[2]->start = 1.25;
    state.slices.push_back(makeSlice(3, 4));
    updateSlicesList();

    const auto after = sliceEntries();
    ASSERT_EQ(after.size(), 4u);
    // This form of std::equal reads as many elements from the second range as the first one has,
    // so it relies on the size check above.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(entry(2)->sliderRow(Start)->readout()->text(), "1250ms");

    state.slices.resize(1);
    updateSlicesList();
    EXPECT_EQ(sliceEntries().size(), 1u);
    // Counts the children of the list itself: a dropped entry that was merely hidden, or forgotten
    // by sliceEntries, would still show up here.
    EXPECT_EQ(controls().slicesList->findChildren<SliceEntry*>().size(), 1u);
}

TEST_F(SliceList, SlidersShowTheRecordWithTheirReadOuts) {
    makeSlices(1);
    Slice& s = *state.slices[0];
    // A factor of 1.5 is 12 * log2(1.5) = 7.02 semitones, which the row rounds to 7.
    s.pitch = 1.5;
    s.volume = 0.85;
    s.pan = -0.3;
    s.start = 1.5;
    s.end = 2.25;
    // Zero fades are displayed as the defaults, 1 ms in and 50 ms out, on the slider as well as in
    // the text.
    s.fadeIn = 0;
    s.fadeOut = 0;
    SliceEntry* e = unfolded(0);

    const std::pair<Row, const char*> readouts[] = {{Pitch, "7t"},      {Vol, "85%"},   {Pan, "-30"},   {Start, "1500ms"},
                                                    {End, "2250ms"}, {FadeIn, "1ms"}, {FadeOut, "50ms"}};
    for (const auto& [row, text] : readouts) EXPECT_EQ(e->sliderRow(row)->readout()->text(), text) << row;
    EXPECT_EQ(e->sliderRow(Pitch)->slider()->realValue(), 7);
    EXPECT_EQ(e->sliderRow(FadeOut)->slider()->realValue(), 50);
    EXPECT_EQ(e->sliderRow(Start)->slider()->realMaximum(), 10);
    // Writing the rounded 7 semitones back would turn the factor 1.5 into 2^(7/12), about 1.498.
    EXPECT_EQ(s.pitch, 1.5);  // showing stores nothing

    // The sliders work in other units than some read-outs: volume and pan are fractions shown in
    // hundredths, Start and End are seconds shown in milliseconds.
    const std::tuple<Row, double, double> ranges[] = {{Pitch, -24, 24}, {Vol, 0, 1},  {Pan, -1, 1},
                                                      {Start, 0, 10},   {End, 0, 10}, {FadeIn, 0, 100},
                                                      {FadeOut, 0, 200}};
    for (const auto& [row, lo, hi] : ranges) {
        EXPECT_EQ(e->sliderRow(row)->slider()->realMinimum(), lo) << row;
        EXPECT_EQ(e->sliderRow(row)->slider()->realMaximum(), hi) << row;
    }
}

TEST_F(SliceList, SettingSlidersStoreOnReleaseOnly) {
    makeSlices(1);
    SliceEntry* e = unfolded(0);

    // dragTo moves the slider without letting go, so until release both the record and the
    // read-out must keep their old values.
    dragTo(e->sliderRow(Vol), 0.5);
    dragTo(e->sliderRow(Pitch), 12);
    EXPECT_EQ(state.slices[0]->volume, 1);
    EXPECT_EQ(state.slices[0]->pitch, 1);
    EXPECT_EQ(e->sliderRow(Vol)->readout()->text(), "100%");
    release(e->sliderRow(Vol));
    release(e->sliderRow(Pitch));
    EXPECT_EQ(state.slices[0]->volume, 0.5);
    // Twelve semitones are one octave, stored as the factor 2^(12/12) = 2.
    EXPECT_EQ(state.slices[0]->pitch, 2.0);
    EXPECT_EQ(e->sliderRow(Vol)->readout()->text(), "50%");
    EXPECT_EQ(e->sliderRow(Pitch)->readout()->text(), "12t");

    // A fade set to 0 is stored as 0 and shown as its default.
    dragTo(e->sliderRow(FadeOut), 0);
    release(e->sliderRow(FadeOut));
    EXPECT_EQ(state.slices[0]->fadeOut, 0);
    EXPECT_EQ(e->sliderRow(FadeOut)->readout()->text(), "50ms");
    EXPECT_EQ(e->sliderRow(FadeOut)->slider()->realValue(), 50);

    // A keyboard step stores at once.
    e->sliderRow(Pan)->slider()->setFocus();
    // No mouse release follows a key press, so the step itself has to commit the value: pan goes
    // from 0 to 0.1 and reads 10.
    QTest::keyClick(e->sliderRow(Pan)->slider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(state.slices[0]->pan, 0.1);
    EXPECT_EQ(e->sliderRow(Pan)->readout()->text(), "10");
    EXPECT_FALSE(state.selectedSlice);  // sliders do not touch the highlight
}

TEST_F(SliceList, StartAndEndStoreAtEveryMoveAndShowOnRelease) {
    makeSlices(2);
    SliceEntry* e = unfolded(1);  // 0.5 .. 0.75 s

    dragTo(e->sliderRow(Start), 0.6);
    EXPECT_DOUBLE_EQ(state.slices[1]->start, 0.6);
    // The record already holds 0.6 while the text waits for the release.
    EXPECT_EQ(e->sliderRow(Start)->readout()->text(), "500ms");
    release(e->sliderRow(Start));
    EXPECT_EQ(e->sliderRow(Start)->readout()->text(), "600ms");

    // Past the end the start stops 0.01 s before it, as an edge drag does.
    dragTo(e->sliderRow(Start), 0.9);
    EXPECT_DOUBLE_EQ(state.slices[1]->start, 0.74);
    release(e->sliderRow(Start));
    EXPECT_EQ(e->sliderRow(Start)->readout()->text(), "740ms");
    // The slider was left at 0.9 by the drag, so the release also has to move it back to the
    // stored value.
    EXPECT_DOUBLE_EQ(e->sliderRow(Start)->slider()->realValue(), 0.74);
    EXPECT_DOUBLE_EQ(state.slices[1]->end, 0.75);
    EXPECT_DOUBLE_EQ(state.slices[0]->start, 0);  // no re-sorting

    // With the start at 0.74 the earliest end is 0.74 + 0.01 = 0.75, where the end already lies,
    // so the drag changes nothing.
    dragTo(e->sliderRow(End), 0.1);
    release(e->sliderRow(End));
    EXPECT_DOUBLE_EQ(state.slices[1]->end, 0.75);
    EXPECT_EQ(e->sliderRow(End)->readout()->text(), "750ms");
    QTest::keyClick(e->sliderRow(End)->slider(), Qt::Key_Left);  // from the keyboard too
    EXPECT_DOUBLE_EQ(state.slices[1]->end, 0.75);
}

// A mode button also counts as a click on its entry, which toggles the highlight: the first click
// sets it, the second clears it although the mode stays Loop.
TEST_F(SliceList, ModeButtonsStoreTheModeShowItAndHighlight) {
    makeSlices(1);
    SliceEntry* e = unfolded(0);
    EXPECT_TRUE(e->shotButton()->isChecked());
    EXPECT_FALSE(e->loopButton()->isChecked());

    click(e->loopButton());
    EXPECT_EQ(state.slices[0]->mode, SliceMode::Loop);
    EXPECT_TRUE(e->loopButton()->isChecked());
    EXPECT_FALSE(e->shotButton()->isChecked());
    EXPECT_EQ(state.selectedSlice, 0);

    click(e->loopButton());  // the active one again: stays active
    EXPECT_EQ(state.slices[0]->mode, SliceMode::Loop);
    EXPECT_TRUE(e->loopButton()->isChecked());
    EXPECT_FALSE(state.selectedSlice);
}

// An accessible action brings no mouse events, so the mode has to follow the button's own signals.
// Toggling the active button must not leave both buttons unchecked.
TEST_F(SliceList, ModeButtonsToggledByAssistiveTechnologyActAsClicks) {
    makeSlices(1);
    SliceEntry* e = unfolded(0);
    norv::test::doAccessibleAction(e->loopButton());
    EXPECT_EQ(state.slices[0]->mode, SliceMode::Loop);
    EXPECT_TRUE(e->loopButton()->isChecked());
    EXPECT_FALSE(e->shotButton()->isChecked());
    EXPECT_EQ(state.selectedSlice, 0);

    norv::test::doAccessibleAction(e->loopButton());  // the active one: stays active
    EXPECT_EQ(state.slices[0]->mode, SliceMode::Loop);
    EXPECT_TRUE(e->loopButton()->isChecked());
    EXPECT_FALSE(state.selectedSlice);

    norv::test::doAccessibleAction(e->shotButton());
    EXPECT_EQ(state.slices[0]->mode, SliceMode::Shot);
    EXPECT_TRUE(e->shotButton()->isChecked());
    EXPECT_FALSE(e->loopButton()->isChecked());
}

TEST_F(SliceList, HeaderClickChoosesTheEditingSliceAndFolds) {
    makeSlices(2);
    state.selectedSlice = 0;
    updateSlicesList();

    click(entry(1)->header());
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[1]);
    EXPECT_EQ(state.slices[1]->expanded, true);
    ASSERT_TRUE(entry(1)->controls());
    EXPECT_TRUE(entry(1)->controls()->isVisible());
    EXPECT_EQ(entry(1)->property("look").toString(), "editing");
    // The header click must not pass on to the entry as well, or the highlight would move to slice
    // 1.
    EXPECT_EQ(state.selectedSlice, 0);

    click(entry(1)->header());
    EXPECT_EQ(state.slices[1]->expanded, false);
    EXPECT_FALSE(entry(1)->controls()->isVisible());
}

// One entry at most is highlighted: PLAY on entry 0 takes the highlight from entry 1, and STOP on
// the same entry then toggles it off.
TEST_F(SliceList, EntryClicksToggleTheHighlight) {
    makeSlices(2);
    updateSlicesList();

    clickBlankOf(entry(1));
    EXPECT_EQ(state.selectedSlice, 1);
    EXPECT_EQ(entry(1)->property("look").toString(), "highlighted");
    click(entry(0)->playButton());
    EXPECT_EQ(state.selectedSlice, 0);
    EXPECT_EQ(entry(1)->property("look").toString(), "");
    click(entry(0)->stopButton());
    EXPECT_FALSE(state.selectedSlice);
}

TEST_F(SliceList, LooksInBothThemes) {
    makeSlices(3);
    state.selectedSlice = 2;
    state.selectedSliceForEditing = state.slices[2];
    updateSlicesList();
    EXPECT_EQ(entry(2)->property("look").toString(), "editing");  // editing wins over the highlight
    // Moves the highlight off the editing slice, so that the three entries show the plain, the
    // highlighted and the editing look side by side.
    state.selectedSlice = 1;
    updateSlicesList();

    for (Theme theme : {Theme::Dark, Theme::Light}) {
        SCOPED_TRACE(themeName(theme).toStdString());
        applyTheme(theme);
        // Half the height keeps both points clear of the corners; x = 0 hits the left border and x
        // = 4 the fill behind it.
        const QPoint inside(4, entry(0)->height() / 2);
        const QPoint border(0, entry(0)->height() / 2);
        EXPECT_EQ(shownColourAt(entry(0), inside), tokenColor(theme, Token::Bg3));
        EXPECT_EQ(shownColourAt(entry(0), border), tokenColor(theme, Token::Stroke1));
        EXPECT_EQ(shownColourAt(entry(1), inside), tokenColor(theme, Token::Bg4));
        EXPECT_EQ(shownColourAt(entry(1), border), tokenColor(theme, Token::Brand));
        EXPECT_EQ(shownColourAt(entry(2), border), tokenColor(theme, Token::Brand));
        // The editing tint lies over the column: bluer than the column itself.
        const QColor editing = shownColourAt(entry(2), inside);
        // Samples the list 4 pixels above entry 2, in the gap between two entries.
        const QColor column = shownColourAt(controls().slicesList, QPoint(2, entry(2)->y() - 4));
        EXPECT_NE(editing, column);
        // Blue minus red measures the tint independently of brightness, so one comparison serves
        // the dark and the light theme.
        EXPECT_GT(editing.blue() - editing.red(), column.blue() - column.red());
    }
}

TEST_F(SliceList, DeleteRemovesTheSliceWithoutAQuestion) {
    ScopedScriptedDialogs dialogs;  // any question would fail the test
    makeSlices(3);
    (*currentPattern(state))[1][0] = StepState::Trigger;
    // Kept to recognise the record after the deletion has shifted the indexes.
    const SliceRef former1 = state.slices[1];
    state.selectedSlice = 2;
    unfolded(0);

    click(entry(0)->deleteButton());
    // Lets work queued by the click run before the state and the widgets are read.
    QApplication::processEvents();

    ASSERT_EQ(state.slices.size(), 2u);
    EXPECT_EQ(state.slices[0], former1);
    EXPECT_FALSE(state.selectedSlice);
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 0), StepState::Trigger);  // the row moved up with its slice
    EXPECT_EQ(stepAt(*currentPattern(state), 1, 0), StepState::Empty);
    ASSERT_EQ(sliceEntries().size(), 2u);
    // Names follow the position and not the record: the former slice 1 is now called Slice 0.
    EXPECT_EQ(entry(0)->nameLabel()->text(), "Slice 0");
    EXPECT_EQ(entry(1)->nameLabel()->text(), "Slice 1");
    EXPECT_EQ(controls().sliceCount->text(), "2");

    unfolded(1);
    click(entry(1)->deleteButton());  // the last entry goes while its button reports the click
    unfolded(0);
    click(entry(0)->deleteButton());
    QApplication::processEvents();
    EXPECT_TRUE(sliceEntries().empty());
    EXPECT_EQ(controls().sliceCount->text(), "0");
    EXPECT_TRUE(dialogs->questions.empty());
}

TEST_F(SliceList, ExportButtonsExportAndCountAsEntryClicks) {
    ScopedScriptedDialogs dialogs;
    makeSlices(2);
    state.sampleName = "loop.wav";
    SliceEntry* e = unfolded(1);
    // Answers the save dialog with no path, so the test can read the proposed name without writing
    // a file.
    dialogs->savePaths.push_back(std::nullopt);

    click(e->exportButton());
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    // The proposed name is the sample name without its extension, then the slice index: loop +
    // _slice_1 + .wav.
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "loop_slice_1.wav");
    EXPECT_EQ(state.selectedSlice, 1);

    state.slices.clear();
    updateSlicesList();
    click(controls().exportBtn);
    EXPECT_EQ(dialogs->notices, std::vector<QString>{"No slices to export"});
}
