// The Multi-Tempo view as the user meets it: the cards that follow the slice
// list, their controls and accessible names, thousands of slices, the flash,
// the running and recording looks, both themes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <memory>

#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "model/changes.h"
#include "model/state.h"
#include "multitempo/multitempo_card.h"
#include "multitempo/multitempo_grid.h"
#include "multitempo/multitempo_panel.h"
#include "multitempo/multitempo_switch.h"
#include "multitempo/rec_button.h"
#include "support/scripted_dialogs.h"
#include "support/shown_panels.h"
#include "support/wait_until.h"
#include "widgets/theme.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

// Builds the panel anew for each test around the global state record. Tests change the record,
// announce the change, then look at the widgets; clicks go the other way, from widget to record.
class MultiTempoPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is global and outlives each test, so it is reset before the panel is built
        // from it.
        state = State{};
        applyTheme(Theme::Dark);
        // The players' clock: an output that never renders, so time stands still.
        installOutputContext(std::make_shared<engine::OfflineAudioContext>(2, 48000, 48000), state.effects);
        view = buildMultiTempoPanel();
        window = showPanels({view});
        grid = view->findChild<MultiTempoGrid*>("multiTempoGrid");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use grid
        // without checking it.
        ASSERT_TRUE(grid);
    }
    void TearDown() override {
        // The window goes first, while the record it was showing is still in place.
        window.reset();
        state = State{};
        applyTheme(Theme::Dark);
    }

    // The slice list changed as the editor announces it.
    static void setSlices(int count) {
        state.slices.clear();
        for (int i = 0; i < count; ++i) state.slices.push_back(std::make_shared<Slice>());
        // Changing the vector alone tells the view nothing; this announcement is what makes the
        // cards follow it.
        announce(Change::SlicesReplaced);
        // Lets queued layout and paint work finish, so that the geometry and visibility checks see
        // the settled view.
        QApplication::processEvents();
    }

    // Null when the position has no card widget at the moment. Widgets are recycled while
    // scrolling, so ask again after a scroll or a rebuild instead of keeping the pointer.
    MultiTempoCard* card(int position) const { return grid->cardAt(position); }
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(name); }

    // Grabbing paints the widget afresh into an image, so the colour reflects its look at this
    // moment.
    static QColor pixel(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

    ScopedScriptedDialogs dialogs;
    std::unique_ptr<QWidget> window;
    QWidget* view = nullptr;
    MultiTempoGrid* grid = nullptr;
};

TEST_F(MultiTempoPanelTest, ShowsNothingUntilTheSliceListIsFirstShownThenThePlaceholder) {
    EXPECT_EQ(grid->cardWidgetCount(), 0);
    EXPECT_FALSE(grid->placeholder()->isVisible());
    // Even an empty list has to be announced: that is what brings up the placeholder.
    setSlices(0);
    ASSERT_TRUE(grid->placeholder()->isVisible());
    EXPECT_EQ(grid->placeholder()->text(), "Import audio and create slices to use Multi-Tempo");
    const QRect text = grid->placeholder()->geometry();
    // The tolerance of 1 absorbs the integer rounding of both centres.
    EXPECT_NEAR(text.center().x(), grid->width() / 2, 1);
}

TEST_F(MultiTempoPanelTest, CardsFollowTheSliceListAndSlotsAreMadeOnceAndNeverRemoved) {
    setSlices(5);
    ASSERT_EQ(state.multiTempoSlices.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const MultiTempoSlot& slot = state.multiTempoSlices[i];
        EXPECT_EQ(slot.sliceIdx, i);
        EXPECT_EQ(slot.bpm, 120);
        EXPECT_EQ(slot.volume, 100);
        EXPECT_FALSE(slot.isPlaying);
        EXPECT_FALSE(slot.nextNoteTime);
        ASSERT_TRUE(card(i)) << i;
        EXPECT_EQ(card(i)->title()->text(), QString("Slice #%1").arg(i));
        EXPECT_EQ(card(i)->switchLabel()->text(), "Off");
        EXPECT_EQ(card(i)->bpmValue()->text(), "120");
        EXPECT_EQ(card(i)->volumeValue()->text(), "100%");
    }
    // Position 0 stands for note 60, which is C4, and each further position is a semitone higher.
    EXPECT_EQ(card(0)->noteName()->text(), "C4");
    EXPECT_EQ(card(1)->noteName()->text(), "C#4");
    EXPECT_FALSE(grid->placeholder()->isVisible());
    // Centred, 240 px wide and 20 px apart.
    EXPECT_EQ(card(0)->width(), 240);
    EXPECT_EQ(card(1)->x() - card(0)->x(), 260);
    const int columns = grid->columns();
    const int right = card(columns - 1)->geometry().right();
    // QRect::right() is x + width - 1, so the expression is the free space to the right of the
    // last column. With a grid 1000 wide and three columns, the cards take 760, the first starts
    // at 120, right is 879, and 1000 - 1 - 879 is 120 again.
    EXPECT_NEAR(card(0)->x(), grid->width() - 1 - right, 1);

    // An unusual tempo marks this slot, so one made anew at the default 120 would be told apart.
    state.multiTempoSlices[3].bpm = 77;
    setSlices(2);  // slices deleted: their slots stay
    EXPECT_EQ(state.multiTempoSlices.size(), 5u);
    EXPECT_FALSE(card(3));
    setSlices(4);  // and serve the slices that come to stand there
    EXPECT_EQ(state.multiTempoSlices.size(), 5u);
    ASSERT_TRUE(card(3));
    EXPECT_EQ(card(3)->bpmValue()->text(), "77");
    // The label and the slider must both be filled from the kept slot, not only one of them.
    EXPECT_EQ(card(3)->bpmSlider()->value(), 77);
}

TEST_F(MultiTempoPanelTest, CardControlsWriteTheirSlotAndCarryAccessibleNames) {
    setSlices(3);
    MultiTempoCard* two = card(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->accessibleName(), "Slice 2");
    EXPECT_EQ(two->powerSwitch()->accessibleName(), "Slice 2 on");
    EXPECT_EQ(two->bpmSlider()->accessibleName(), "Slice 2 BPM");
    EXPECT_EQ(two->volumeSlider()->accessibleName(), "Slice 2 volume");

    QTest::mouseClick(two->powerSwitch(), Qt::LeftButton);
    EXPECT_TRUE(state.multiTempoSlices[2].isPlaying);
    EXPECT_EQ(two->switchLabel()->text(), "On");
    // The accessible Toggle action runs the same handler.
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(two->powerSwitch());
    ASSERT_TRUE(toggle && toggle->actionInterface());
    EXPECT_TRUE(toggle->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(state.multiTempoSlices[2].isPlaying);
    EXPECT_EQ(two->switchLabel()->text(), "Off");
    // The neighbouring slot is checked as well, to catch a control bound to the wrong position.
    EXPECT_FALSE(state.multiTempoSlices[1].isPlaying);

    two->bpmSlider()->setFocus();
    // End jumps to the slider's maximum of 300, and Left then takes one step down to 299.
    QTest::keyClick(two->bpmSlider(), Qt::Key_End);
    EXPECT_EQ(state.multiTempoSlices[2].bpm, 300);
    EXPECT_EQ(two->bpmValue()->text(), "300");
    QTest::keyClick(two->bpmSlider(), Qt::Key_Left);
    EXPECT_EQ(state.multiTempoSlices[2].bpm, 299);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(two->bpmSlider())->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue().toInt(), 299);
    // A value set through the accessibility interface has to reach the slot just as a key press
    // does.
    value->setCurrentValue(45);
    EXPECT_EQ(state.multiTempoSlices[2].bpm, 45);

    // A value set from code writes the slot too, so the handler follows the slider's value and not
    // just mouse or key input.
    two->volumeSlider()->setValue(50);
    EXPECT_EQ(state.multiTempoSlices[2].volume, 50);
    EXPECT_EQ(two->volumeValue()->text(), "50%");
    EXPECT_EQ(state.multiTempoSlices[1].volume, 100);
}

TEST_F(MultiTempoPanelTest, TwoThousandSlicesKeepTheCardAreaLight) {
    setSlices(2000);
    EXPECT_EQ(state.multiTempoSlices.size(), 2000u);
    // The slots number 2000, but card widgets exist only for the part near the visible area. The
    // limit of 60 fails if one is built for each slice.
    EXPECT_LT(grid->cardWidgetCount(), 60);
    EXPECT_TRUE(card(0));
    EXPECT_FALSE(card(1999));

    auto* area = view->findChild<QScrollArea*>("multiTempoGridArea");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // The cards for the new scroll position are looked up only after pending events have run.
    QApplication::processEvents();
    EXPECT_LT(grid->cardWidgetCount(), 60);
    EXPECT_FALSE(card(0));
    MultiTempoCard* last = card(1999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title()->text(), "Slice #1999");
    EXPECT_FALSE(last->visibleRegion().isEmpty());
    // This widget may have served another position before, so the click must reach slot 1999 and
    // leave slot 0 alone.
    QTest::mouseClick(last->powerSwitch(), Qt::LeftButton);
    EXPECT_TRUE(state.multiTempoSlices[1999].isPlaying);
    EXPECT_FALSE(state.multiTempoSlices[0].isPlaying);

    // Back at the top, the recycled card shows position 0 as it was.
    area->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    ASSERT_TRUE(card(0));
    EXPECT_EQ(card(0)->switchLabel()->text(), "Off");
    EXPECT_EQ(card(0)->powerSwitch()->accessibleName(), "Slice 0 on");
}

TEST_F(MultiTempoPanelTest, PlayAndStopShowTheRunningLookAndStopPutsOutTheLights) {
    setSlices(2);
    QPushButton* play = button("multiTempoPlayBtn");
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(state.multiTempoPlaying);
    EXPECT_EQ(play->property("look").toString(), "running");
    // Sampled 3 pixels above the bottom edge, away from the caption, so that the background is
    // measured.
    const QColor running = pixel(play, play->width() / 2, play->height() - 3);
    EXPECT_GT(running.green(), running.red() + 40);  // the green gradient

    grid->flashMultiTempoCard(1);
    EXPECT_TRUE(card(1)->lit());
    EXPECT_FALSE(card(0)->lit());
    QTest::mouseClick(button("multiTempoStopBtn"), Qt::LeftButton);
    EXPECT_FALSE(state.multiTempoPlaying);
    // Stop puts the light out at once; the card does not wait for its flash to run out.
    EXPECT_FALSE(card(1)->lit());
    EXPECT_EQ(play->property("look").toString(), "");
}

TEST_F(MultiTempoPanelTest, FlashLightsTheCardBrieflyAndFindsItAfterARebuild) {
    setSlices(3);
    grid->flashMultiTempoCard(2);
    setSlices(3);  // rebuilt while lit
    // The flash belongs to the position rather than to one widget, so the card still shows it
    // after the rebuild.
    ASSERT_TRUE(card(2)->lit());
    // The card is looked up again at each poll, so the check holds even if another widget comes to
    // serve position 2.
    EXPECT_TRUE(waitUntil([&] { return !card(2)->lit(); }, 1s));
}

TEST_F(MultiTempoPanelTest, RecShowsItsRecordingLookAndAnEmptyTakeSaysSo) {
    setSlices(1);
    auto* rec = view->findChild<RecButton*>("multiTempoRecBtn");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->text(), "REC");
    EXPECT_EQ(rec->toolTip(), "Gravar para WAV");
    // 16 pixels from the left at half height lies inside the button's round dot.
    const QColor restingDot = pixel(rec, 16, rec->height() / 2);
    EXPECT_EQ(restingDot.name(), themeColor(Token::Danger).name());

    // One click starts both the recording and the players, so the Play button takes its running
    // look as well.
    QTest::mouseClick(rec, Qt::LeftButton);
    EXPECT_TRUE(state.mtRecording);
    EXPECT_TRUE(state.multiTempoPlaying);
    EXPECT_TRUE(rec->isRecording());
    const QColor recordingDot = pixel(rec, 16, rec->height() / 2);
    EXPECT_GT(recordingDot.lightness(), 200);  // white over the red gradient
    EXPECT_EQ(button("multiTempoPlayBtn")->property("look").toString(), "running");

    // The second click ends the take and stops the players, even when there is nothing to save.
    QTest::mouseClick(rec, Qt::LeftButton);  // nothing rendered: nothing captured
    EXPECT_FALSE(state.mtRecording);
    EXPECT_FALSE(state.multiTempoPlaying);
    EXPECT_FALSE(rec->isRecording());
    // Fatal on failure, because the next line reads the first notice and would index an empty
    // list.
    ASSERT_EQ(dialogs->notices.size(), 1u);
    EXPECT_EQ(dialogs->notices[0], "Nada foi gravado. Ativa pelo menos uma slice e tenta de novo.");
}

TEST_F(MultiTempoPanelTest, CardsTakeTheSliceColourAndTheThemeShade) {
    setSlices(2);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        SCOPED_TRACE(themeName(theme).toStdString());
        applyTheme(theme);
        announce(Change::Theme);
        QApplication::processEvents();
        const QImage image = card(1)->grab().toImage();
        const int middle = image.height() / 2;
        // The left border carries the slice's colour exactly, while the background near the right
        // edge may differ from Bg3 by 3 per channel.
        EXPECT_EQ(image.pixelColor(2, middle).name(), QString::fromStdString(sliceColor(1)));
        const QColor right = image.pixelColor(image.width() - 3, middle);
        const QColor bg3 = themeColor(Token::Bg3);
        EXPECT_NEAR(right.red(), bg3.red(), 3);
        EXPECT_NEAR(right.green(), bg3.green(), 3);
        EXPECT_NEAR(right.blue(), bg3.blue(), 3);
        // Lit, the border is in the brand colour.
        grid->flashMultiTempoCard(1);
        const QColor litEdge = card(1)->grab().toImage().pixelColor(2, middle);
        const QColor brand = themeColor(Token::Brand);
        // The lit border is the brand colour made 1.3 times brighter and cut at 255: a blue of 200
        // would give 260 and so be held to 255.
        EXPECT_NEAR(litEdge.blue(), std::min(255, static_cast<int>(brand.blue() * 1.3)), 3);
        // Without this the card could still be lit when the second theme is checked, and its
        // border would show the brand colour instead of the slice's.
        grid->clearFlashes();
    }
}

}  // namespace
}  // namespace norv::test
