/*
 * Opens the main window and checks its geometry, its audio status line and the state it starts
 * with against fixed values. Each test calls start() first, because the widgets are looked up only
 * after it. Tests that need a loaded sample write it into the global state record and then
 * announce the change. After a resize the event loop runs before any geometry is read, so that
 * pending layout work has been done by then.
 */
#include "window_fixture.h"

#include "model/changes.h"
#include "model/state.h"
#include "editor/sample_info_text.h"
#include "audio/engine/audio_buffer.h"
#include "audio/output_stage.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QStackedWidget>

using namespace norv;
using norv::test::WindowTest;

using WindowLayoutTest = WindowTest;

TEST_F(WindowLayoutTest, OpensAt1280By800TitledNorv) {
    MainWindow& w = start();
    EXPECT_EQ(w.objectName(), "main");
    EXPECT_EQ(w.windowTitle(), "Norv");
    EXPECT_EQ(w.size(), QSize(1280, 800));
    EXPECT_EQ(w.activeView(), View::Editor);
}

TEST_F(WindowLayoutTest, AudioStatusTellsWhereTheSoundGoes) {
    start();
    auto* status = window->findChild<QLabel*>("audioStatus");
    ASSERT_TRUE(status);
    // Unit tests have no sound system: the silent device runs and a real one is looked for.
    EXPECT_EQ(status->text(), "Audio: no output — retrying");
    // The label must also agree with audioStatusText(), so a change of wording in one place alone
    // fails here.
    EXPECT_EQ(status->text().toStdString(), audioStatusText());
}

TEST_F(WindowLayoutTest, CannotBeMadeSmallerThan1024By640) {
    MainWindow& w = start();
    EXPECT_EQ(w.minimumSize(), QSize(1024, 640));
    // Both sides lie below the minimum, so Qt raises each of them: 800 to 1024 and 500 to 640.
    w.resize(800, 500);
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(1024, 640));
}

TEST_F(WindowLayoutTest, RowsFillTheWindowWithFixedHeaderAndTabBar) {
    MainWindow& w = start();
    QWidget* header = w.findChild<QWidget*>("header");
    QWidget* tabBar = w.findChild<QWidget*>("tabBar");
    QWidget* footer = w.findChild<QWidget*>("footer");
    ASSERT_TRUE(header && tabBar && footer);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 1280, 48));
    EXPECT_EQ(tabBar->geometry(), QRect(0, 48, 1280, 40));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so a footer touching
    // the lower edge of an 800 pixel window ends at 799.
    EXPECT_EQ(footer->geometry().bottom(), w.height() - 1);
    // The views begin right below the two fixed rows: 48 + 40 = 88.
    EXPECT_EQ(controls().views->geometry().top(), 88);
    EXPECT_EQ(controls().views->geometry().bottom() + 1, footer->geometry().top());
}

// One window width and the side column widths expected at it, all in pixels.
struct ColumnCase {
    int windowWidth;
    int left;
    int right;
};

class SideColumnWidthTest : public WindowTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(SideColumnWidthTest, SideColumnsFollowTheWindowWidth) {
    const ColumnCase c = GetParam();
    MainWindow& w = start();
    // A sample with a name as long as the panel shows one.
    state.audioBuffer = engine::AudioBuffer::create(1, 48000, 48000);
    // The record is filled in completely before announce(), so that whatever reacts to the change
    // finds the buffer and both names together.
    state.sampleFileName = "a_long_sample_name_01.wav";
    state.sampleName = sampleDisplayName("a_long_sample_name_01.wav").toStdString();
    announce(Change::SampleReplaced);
    w.resize(c.windowWidth, 700);
    // Runs the event loop for 50 ms, which lets layout work posted by the new sample and by the
    // resize finish before the widths are read.
    QTest::qWait(50);
    EXPECT_EQ(controls().leftColumn->width(), c.left);
    EXPECT_EQ(controls().rightColumn->width(), c.right);
    // The centre gets all that the sides leave, with no gap between the columns: 1280 - 200 - 300
    // = 780, and 1024 - 180 - 250 = 594.
    EXPECT_EQ(controls().centreColumn->width(), c.windowWidth - c.left - c.right);
    // Nothing in the side columns is cut off at the side.
    for (QScrollArea* column : {controls().leftColumn, controls().rightColumn})
        EXPECT_LE(column->widget()->width(), column->viewport()->width()) << column->objectName().toStdString();
}

// 1025 and 1024 lie on the two sides of the switch: one pixel less takes the columns from 200 and
// 300 to 180 and 250. 1600 shows that the wide values do not grow any further.
INSTANTIATE_TEST_SUITE_P(Widths, SideColumnWidthTest,
                         ::testing::Values(ColumnCase{1280, 200, 300}, ColumnCase{1025, 200, 300},
                                           ColumnCase{1024, 180, 250}, ColumnCase{1600, 200, 300}));

// Passes through the narrow layout first, so columns that shrink at 1024 but stay shrunk
// afterwards would fail here.
TEST_F(WindowLayoutTest, WidthsComeBackWhenTheWindowGrowsAgain) {
    MainWindow& w = start();
    w.resize(1024, 700);
    QApplication::processEvents();
    w.resize(1300, 700);
    QApplication::processEvents();
    EXPECT_EQ(controls().leftColumn->width(), 200);
    EXPECT_EQ(controls().rightColumn->width(), 300);
}

TEST_F(WindowLayoutTest, WaveformAreaKeepsItsMinimumHeightAtTheSmallestWindow) {
    MainWindow& w = start();
    w.resize(1024, 640);
    QApplication::processEvents();
    EXPECT_GE(controls().waveformArea->height(), 200);
    EXPECT_EQ(controls().effectsRack->height(), 170);
}

// At the smallest size and at the start size every part of the centre
// column and the footer keys are wholly on screen, one below the other.
TEST_F(WindowLayoutTest, NothingOverlapsFromTheSmallestWindowUp) {
    MainWindow& w = start();
    // The sizes go up and then down again, so the last one also checks a layout reached by
    // shrinking.
    for (QSize size : {QSize(1024, 640), QSize(1280, 800), QSize(1024, 690)}) {
        SCOPED_TRACE(size.height());
        w.resize(size);
        QApplication::processEvents();
        // geometry() is relative to a widget's own parent. Mapping the top left corner to the
        // window puts widgets with different parents into one coordinate system, without which the
        // comparisons below would mean nothing.
        auto rectOf = [&](QWidget* widget) { return QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()); };
        const QRect area = rectOf(controls().waveformArea);
        const QRect bar = rectOf(w.findChild<QWidget*>("controlBar"));
        const QRect rack = rectOf(controls().effectsRack);
        const QRect footer = rectOf(w.findChild<QWidget*>("footer"));
        const QRect keys = rectOf(w.findChild<QWidget*>("onscreenKeyboard"));
        EXPECT_GE(area.height(), 200);
        EXPECT_LE(area.bottom(), bar.top());
        EXPECT_LE(bar.bottom(), rack.top());
        EXPECT_EQ(rack.height(), 170);
        EXPECT_LE(rack.bottom(), footer.top());
        EXPECT_TRUE(footer.contains(keys)) << "keys " << keys.top() << "-" << keys.bottom();
        EXPECT_EQ(footer.bottom(), size.height() - 1);
    }
}

// The left column scrolls at the smallest size once the sample panel shows;
// the microphone selector still shows its whole first entry.
TEST_F(WindowLayoutTest, MicrophoneSelectorTextFitsAtTheSmallestWindow) {
    MainWindow& w = start();
    state.audioBuffer = engine::AudioBuffer::create(1, 48000, 48000);
    announce(Change::SampleReplaced);
    w.resize(1024, 640);
    QApplication::processEvents();
    // The visible scroll bar is the precondition of this test: it takes width from the column, and
    // without it the selector would not be tried at its tightest.
    ASSERT_TRUE(controls().leftColumn->verticalScrollBar()->isVisible());
    QComboBox* mic = controls().micSelect;
    QStyleOptionComboBox option;
    // initFrom() takes the rectangle, font metrics and state from the widget but not the text,
    // which is why currentText is set separately. The style then works out the text field inside
    // that rectangle, leaving out the frame and the arrow.
    option.initFrom(mic);
    option.currentText = mic->currentText();
    const QRect field = mic->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, mic);
    EXPECT_GE(field.width(), mic->fontMetrics().horizontalAdvance(mic->currentText()));
    // The record is global, so the sample put in above is taken out again by assigning start
    // values.
    state = State{};
}

TEST_F(WindowLayoutTest, FiveEqualPedalColumns) {
    start();
    QFrame* pedals[] = {controls().compPedal, controls().decimPedal, controls().overPedal, controls().reverbPedal,
                        controls().bypassPedal};
    for (QFrame* p : pedals) {
        // Each pedal is compared with the first. One pixel of tolerance is needed because a rack
        // width that does not divide by five cannot give equal whole columns.
        EXPECT_NEAR(p->width(), pedals[0]->width(), 1) << p->objectName().toStdString();
        EXPECT_EQ(p->height(), 170);
    }
}

TEST_F(WindowLayoutTest, StartUpLeavesSceneZeroCurrentAndNothingBuilt) {
    start();
    // The current pattern, mute and solo are compared with scene 0 by value, and its step count
    // and tempo with the fixed start values 16 and 120.
    EXPECT_EQ(currentPattern(state), state.scenes[0].pattern);
    EXPECT_EQ(currentMute(state), state.scenes[0].mute);
    EXPECT_EQ(currentSolo(state), state.scenes[0].solo);
    EXPECT_EQ(currentSceneOf(state).stepCount, 16);
    EXPECT_EQ(currentSceneOf(state).bpm, 120);
    EXPECT_TRUE(state.slices.empty());
}

TEST_F(WindowLayoutTest, RestartBuildsAFreshStateRecord) {
    start();
    state.slices.push_back(std::make_shared<Slice>());
    // A list and a plain number are both changed, so that a restart which resets only one kind of
    // field is noticed.
    state.currentScene = 3;
    restart();
    EXPECT_TRUE(state.slices.empty());
    EXPECT_EQ(state.currentScene, 0);
}
