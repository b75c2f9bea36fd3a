// The pattern grid in the sequencer panel: its message without slices, rows
// that follow the slice list, cells and switches driven by pointer, keyboard
// and assistive technology, the looks of both themes, and many slices.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include "panel_fixture.h"
#include "sequencer/scheduler/transport.h"

namespace norv::test {
namespace {

using PatternGridTest = PanelTest;

// Slices alone are not enough to replace the message. The second half adds one without a sample
// and expects the message to stay and the pattern to gain no row.
TEST_F(PatternGridTest, WithoutSlicesShowsOnlyItsMessageAndAddsNoRow) {
    auto* message = find<QLabel>("sequencerEmptyMessage");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Load sample and create slices to use sequencer");
    EXPECT_FALSE(grid()->isVisible());

    state.slices.push_back(std::make_shared<Slice>());  // slices but no sample
    // The list is changed directly in the state, so this announcement is what tells the panel to
    // look at it again.
    announce(Change::SlicesReplaced);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(currentPattern(state)->empty());
}

// Pattern rows belong to positions in the slice list, not to the slices themselves. The trigger is
// stored before any slice exists and shows up once position 1 has one.
TEST_F(PatternGridTest, FollowsTheSliceListAndCompletesTheRowsItShows) {
    (*currentPattern(state))[1][3] = StepState::Trigger;
    loadSlices(3);
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_FALSE(find<QLabel>("sequencerEmptyMessage")->isVisible());
    EXPECT_EQ(grid()->rows(), 3);
    EXPECT_EQ(currentPattern(state)->at(2).size(), 16u);
    EXPECT_EQ(colourOf(cell(1, 3)), themeColor(Token::Brand)) << "the stored row shows";

    // Removing the first slice moves the third to position 1. The trigger does not move along: it
    // stays in row 1, now beside a different slice.
    state.slices.erase(state.slices.begin());
    announce(Change::SlicesReplaced);
    EXPECT_EQ(grid()->rows(), 2);
    EXPECT_EQ(colourOf(cell(1, 3)), themeColor(Token::Brand)) << "row 1 stays with position 1";
}

// Three clicks go through trigger, flame and back to empty. The colour comes from a fresh grab
// after each click, so it shows the pattern as it stands then.
TEST_F(PatternGridTest, AClickAdvancesACellAndRepaintsItAtOnce) {
    loadSlices(2);
    const QColor expected[] = {themeColor(Token::Brand), QColor("#ff00ff"), themeColor(Token::Bg2)};
    for (const QColor& colour : expected) {
        click(cell(1, 5));
        EXPECT_EQ(colourOf(cell(1, 5)), colour);
    }
    EXPECT_EQ(stepAt(*state.scenes[0].pattern, 1, 5), StepState::Empty);
}

TEST_F(PatternGridTest, TwoQuickClicksAsThePlatformDeliversThemAdvanceTwice) {
    loadSlices(1);
    // Press, release, double-click, release: the second press never comes.
    const QPoint at = gridCellRect(0, 2).center();
    QTest::mousePress(grid(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, at);
    // The first press and release give Trigger, and the double-click with its release must count
    // as a second click to reach Flame. A grid that ignored double-clicks would stop at Trigger.
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 2), StepState::Flame);
}

// A click counts when press and release land on the same part. Here the press is on step 2 and the
// release on step 3, so neither cell may change.
TEST_F(PatternGridTest, APressLeftOnAnotherPartDoesNothing) {
    loadSlices(1);
    QTest::mousePress(grid(), Qt::LeftButton, {}, gridCellRect(0, 2).center());
    QTest::mouseRelease(grid(), Qt::LeftButton, {}, gridCellRect(0, 3).center());
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 2), StepState::Empty);
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 3), StepState::Empty);
}

// The name serves twice, as the suffix of the test's name and as the last word of the switch's
// accessible name, as in "Slice 1 mute".
struct SwitchCase {
    const char* name;
    GridTarget::Kind kind;
    Token lit;
    bool (*flag)(int row);
};

class GridSwitches : public PatternGridTest, public ::testing::WithParamInterface<SwitchCase> {};

// The click turns the flag on and the accessible toggle action turns it off again. Flag, colour
// and checked state have to agree whichever way the switch is driven.
TEST_P(GridSwitches, FlipTheirFlagAndLookByClickAndByTheToggleAction) {
    const SwitchCase& c = GetParam();
    loadSlices(2);
    const GridTarget part{c.kind, 1, 0};
    EXPECT_EQ(colourOf(part), themeColor(Token::Bg3));
    click(part);
    EXPECT_TRUE(c.flag(1));
    EXPECT_EQ(colourOf(part), themeColor(c.lit));
    EXPECT_TRUE(accessiblePart(part)->state().checked);

    QAccessibleInterface* toggle = accessiblePart(part);
    EXPECT_TRUE(toggle->state().checkable);
    ASSERT_TRUE(toggle->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(c.flag(1));
    EXPECT_EQ(colourOf(part), themeColor(Token::Bg3));
    EXPECT_EQ(toggle->text(QAccessible::Name).toStdString(), std::string("Slice 1 ") + c.name);
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in the case.
INSTANTIATE_TEST_SUITE_P(
    MuteAndSolo, GridSwitches,
    ::testing::Values(SwitchCase{"mute", GridTarget::Kind::Mute, Token::Danger,
                                 [](int row) { return flagAt(*currentMute(state), row); }},
                      SwitchCase{"solo", GridTarget::Kind::Solo, Token::Warning,
                                 [](int row) { return flagAt(*currentSolo(state), row); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternGridTest, SwitchesTellWhatTheyDoInTheirTooltips) {
    loadSlices(1);
    for (auto [part, tip] : {std::pair{mute(0), "Mute"}, std::pair{solo(0), "Solo"}}) {
        const QPoint at = gridTargetRect(part).center();
        // Sending the help event straight to the grid skips the wait for a hover. The grid is one
        // widget, so the position in the event decides whose tip appears.
        QHelpEvent help(QEvent::ToolTip, at, grid()->mapToGlobal(at));
        QApplication::sendEvent(grid(), &help);
        EXPECT_EQ(QToolTip::text(), tip);
        EXPECT_EQ(accessiblePart(part)->text(QAccessible::Description), tip);
    }
}

// Each row offers two switches and 16 cells, so three rows give 54 children. Names count rows from
// 0 and steps from 1: row 2, step index 4 reads "Slice 2, step 5".
TEST_F(PatternGridTest, CellsAreButtonsNamedByRowStepAndState) {
    loadSlices(3);
    QAccessibleInterface* gridInterface = QAccessible::queryAccessibleInterface(grid());
    EXPECT_EQ(gridInterface->childCount(), 3 * (2 + 16));
    QAccessibleInterface* part = accessiblePart(cell(2, 4));
    EXPECT_EQ(part->role(), QAccessible::Button);
    EXPECT_EQ(part->text(QAccessible::Name), "Slice 2, step 5, empty");
    // Child and index must be inverses: the part fetched by its index has to report that same
    // index.
    EXPECT_EQ(gridInterface->indexOfChild(part), gridPartIndex(cell(2, 4), 16));

    // The same interface is kept across both presses, so its name has to be read from the pattern
    // each time.
    part->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(part->text(QAccessible::Name), "Slice 2, step 5, trigger");
    part->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(part->text(QAccessible::Name), "Slice 2, step 5, flame");
    EXPECT_EQ(stepAt(*currentPattern(state), 2, 4), StepState::Flame);
}

// Focus starts at row 0, step 0, so Down and Right lead to row 1, step 1. Home goes past the first
// step to the mute switch, where Return flips the flag as Space did the cell. End lands on step
// 15, and the last Down has no row left to go to.
TEST_F(PatternGridTest, TheKeyboardMovesOverTheGridAndActsOnThePartItIsOn) {
    loadSlices(3);
    grid()->setFocus();
    ASSERT_TRUE(grid()->hasFocus());
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Right);
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(stepAt(*currentPattern(state), 1, 1), StepState::Trigger);
    QTest::keyClick(grid(), Qt::Key_Home);
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_TRUE(flagAt(*currentMute(state), 1));
    EXPECT_EQ(grid()->focusTarget(), mute(1));
    EXPECT_TRUE(accessiblePart(mute(1))->state().focused);
    QTest::keyClick(grid(), Qt::Key_End);
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Down);  // stays on the last row
    EXPECT_EQ(grid()->focusTarget(), cell(2, 15));
}

TEST_F(PatternGridTest, AFocusRingShowsWhereTheKeyboardIsButNotAfterAClick) {
    loadSlices(2);
    // The grab starts 4 pixels left of the part, so column 1 lies 3 pixels outside its edge, where
    // the ring is drawn and the part itself is not.
    auto ringBeside = [&](const GridTarget& part) {
        const QRect area = gridTargetRect(part);
        return grid()->grab(area.adjusted(-4, 0, 0, 0)).toImage().pixelColor(1, area.height() / 2);
    };
    grid()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid(), Qt::Key_Right);
    EXPECT_EQ(ringBeside(cell(0, 1)), themeColor(Token::Fg1));
    click(cell(1, 3));
    EXPECT_NE(ringBeside(cell(0, 1)), themeColor(Token::Fg1));
    EXPECT_NE(ringBeside(cell(1, 3)), themeColor(Token::Fg1));
    // The click still moves the keyboard's place to the clicked cell, it just draws no ring there.
    EXPECT_EQ(grid()->focusTarget(), cell(1, 3));
}

// The grid paints its rows itself, so 2000 slices must add no child widgets, while completion
// still reaches the last row.
TEST_F(PatternGridTest, StaysLightWithThousandsOfSlicesAndScrollsToTheKeyboardsPart) {
    loadSlices(2000);
    EXPECT_EQ(grid()->rows(), 2000);
    EXPECT_TRUE(grid()->findChildren<QWidget*>().isEmpty()) << "a widget per row or cell";
    EXPECT_EQ(currentPattern(state)->at(1999).size(), 16u);

    auto* area = find<QScrollArea>("sequencerGridArea");
    QApplication::processEvents();  // the area takes the grid's new size
    grid()->setFocus();
    for (int i = 0; i < 30; ++i) QTest::keyClick(grid(), Qt::Key_PageDown);
    QApplication::processEvents();
    const QRect part = gridTargetRect(grid()->focusTarget());
    // Viewport coordinates tell whether the part is in sight: both its top and bottom must fall
    // within the viewport's height.
    const QPoint top = grid()->mapTo(area->viewport(), part.topLeft());
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + part.height(), area->viewport()->height());
    // Without this check the test would also pass if the keys had done nothing, since the first
    // row is in view unscrolled.
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(accessiblePart(cell(0, 0))->state().offscreen);
}

TEST_F(PatternGridTest, PaintsInTheColoursOfTheLightThemeToo) {
    loadSlices(1);
    click(cell(0, 1));
    click(mute(0));
    applyTheme(Theme::Light);
    announce(Change::Theme);
    // The expected colours name the light theme outright instead of asking for the current one.
    // Between them the four parts cover an empty cell, a trigger, a lit switch and an unlit one.
    EXPECT_EQ(colourOf(cell(0, 0)), tokenColor(Theme::Light, Token::Bg2));
    EXPECT_EQ(colourOf(cell(0, 1)), tokenColor(Theme::Light, Token::Brand));
    EXPECT_EQ(colourOf(mute(0)), tokenColor(Theme::Light, Token::Danger));
    EXPECT_EQ(colourOf(solo(0)), tokenColor(Theme::Light, Token::Bg3));
}

TEST_F(PatternGridTest, ThePlayingPositionGlowsOnOneColumnUntilStop) {
    loadSlices(2);
    QImage before = grid()->grab().toImage();
    // The signal is emitted by hand, so the glow can be tested without running the sequencer or
    // waiting for its clock.
    emit SequencerTransport::instance().playingStepChanged(3);
    EXPECT_EQ(grid()->playingStep(), 3);
    const QRect column = gridCellRect(0, 3);
    // Grabbing the whole grid keeps image pixels in the same coordinates as gridCellRect. Step 3
    // must differ from the earlier image, and step 7, measured the same 2 pixels left of its cell,
    // must not.
    const QImage lit = grid()->grab().toImage();
    // Just outside the cell the glow of the brand colour shows.
    const QPoint beside(column.left() - 2, column.center().y());
    EXPECT_NE(lit.pixelColor(beside), before.pixelColor(beside));
    EXPECT_EQ(lit.pixelColor(gridCellRect(0, 7).left() - 2, column.center().y()),
              before.pixelColor(gridCellRect(0, 7).left() - 2, column.center().y()));
    stopSequencer();
    // No step is playing at -1, since 0 is already the first column.
    EXPECT_EQ(grid()->playingStep(), -1);
}

}  // namespace
}  // namespace norv::test
