// A long slice list: rows at their places, entries only for the rows on
// screen, and every slice still reachable.
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <set>

#include "editor/slice_list/slice_entry_arrow.h"
#include "editor/slice_list/slice_rows.h"
#include "slice_list_fixture.h"
#include "support/image_difference.h"

using namespace norv;
using namespace norv::test;

namespace {

TEST(SliceRows, RowsFollowEachOtherAGapApart) {
    SliceRows rows;
    rows.layOut({false, true, false}, {.folded = 10, .unfolded = 50, .gap = 2});
    EXPECT_EQ(rows.top(0), 0);
    EXPECT_EQ(rows.top(1), 12);
    EXPECT_EQ(rows.top(2), 64);
    EXPECT_EQ(rows.height(1), 50);
    EXPECT_EQ(rows.totalHeight(), 74);

    rows.layOut({}, {.folded = 10, .unfolded = 50, .gap = 2});
    EXPECT_EQ(rows.totalHeight(), 0);
    EXPECT_EQ(rows.rowsMeeting(0, 100), std::make_pair(0, 0));
}

TEST(SliceRows, RowsMeetingASpan) {
    SliceRows rows;  // rows at 0..9, 12..61, 64..73
    rows.layOut({false, true, false}, {.folded = 10, .unfolded = 50, .gap = 2});
    const struct {
        int top, bottom;
        std::pair<int, int> rows;
    } cases[] = {
        {0, 1, {0, 1}},       {9, 12, {0, 1}},     {10, 12, {0, 0}},  // the gap alone meets no row
        {10, 13, {1, 2}},     {-50, 0, {0, 0}},    {-50, 1, {0, 1}},   {20, 30, {1, 2}},
        {61, 64, {1, 2}},     {61, 65, {1, 3}},    {0, 1000, {0, 3}},  {74, 100, {0, 0}},
        {50, 40, {0, 0}},  // an empty span
    };
    for (const auto& c : cases) EXPECT_EQ(rows.rowsMeeting(c.top, c.bottom), c.rows) << c.top << ".." << c.bottom;
}

class LongSliceList : public SliceList {
protected:
    void SetUp() override {
        SliceList::SetUp();
        makeSlices(kSlices);
        updateSlicesList();
        (void)panel()->entries();  // as the window shows them a moment later
    }

    static constexpr int kSlices = 2000;
    static constexpr int kGap = 8;

    QScrollBar* bar() const { return panel()->verticalScrollBar(); }
    QWidget* viewport() const { return panel()->viewport(); }
    QList<SliceEntry*> made() const {
        return controls().slicesList->findChildren<SliceEntry*>(Qt::FindDirectChildrenOnly);
    }
    // The entry's place in the viewport.
    QRect onScreen(const SliceEntry* e) const { return QRect(e->mapTo(viewport(), QPoint(0, 0)), e->size()); }
    // Folded entries one after another, a gap apart.
    int rowPitch() { return entry(0)->height() + kGap; }

    // Entries are placed as the scroll bar moves, without the event loop.
    void scrollTo(int value) { bar()->setValue(value); }

    void turnWheelOverList(int angle) {
        const QPointF at = viewport()->rect().center();
        QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(++wheelStamp_);
        QApplication::sendEvent(viewport(), &event);
        QApplication::processEvents();
    }

private:
    quint64 wheelStamp_ = 0;
};

}  // namespace

TEST_F(LongSliceList, EntriesOnlyForTheRowsOnScreenEachAtItsRow) {
    const int pitch = rowPitch();
    EXPECT_EQ(controls().slicesList->height(), kSlices * pitch - kGap);
    // Rows in view (one may be cut at each edge) and a row either side.
    const auto mostMade = static_cast<std::size_t>(viewport()->height() / pitch + 2 + 2);

    for (const int value : {0, bar()->maximum() / 3, bar()->maximum()}) {
        scrollTo(value);
        SCOPED_TRACE(value);
        const auto entries = made();
        EXPECT_LE(entries.size(), mostMade);
        for (SliceEntry* e : entries) {
            EXPECT_EQ(e->y(), e->position() * pitch);
            EXPECT_EQ(e->nameLabel()->text(), "Slice " + QString::number(e->position()));
        }
        // Every row that meets the viewport has its entry.
        const int listTop = value - controls().slicesList->y();
        for (int row = std::max(0, listTop / pitch); row * pitch < listTop + viewport()->height() && row < kSlices;
             ++row)
            EXPECT_TRUE(panel()->entryFor(row)) << row;
    }
}

TEST_F(LongSliceList, ScrollingReachesEverySlice) {
    std::set<int> seen;
    for (int value = 0;; value += viewport()->height()) {
        scrollTo(std::min(value, bar()->maximum()));
        for (SliceEntry* e : made())
            if (onScreen(e).intersects(viewport()->rect())) seen.insert(e->position());
        if (value >= bar()->maximum()) break;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kSlices));
}

TEST_F(LongSliceList, EntriesHandedToOtherRowsActForTheirNewSlices) {
    SliceEntry* far = entry(1500);
    ASSERT_TRUE(far);
    EXPECT_TRUE(viewport()->rect().contains(onScreen(far).topLeft()));

    click(far->playButton());
    EXPECT_EQ(state.selectedSlice, 1500);
    EXPECT_EQ(far->property("look").toString(), "highlighted");

    click(far->header());
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[1500]);
    ASSERT_TRUE(far->controls());
    EXPECT_TRUE(far->controls()->isVisible());
    EXPECT_EQ(far->height(), far->sizeHint().height());
    dragTo(far->sliderRow(Vol), 0.5);
    release(far->sliderRow(Vol));
    EXPECT_EQ(state.slices[1500]->volume, 0.5);

    const SliceEntry* next = entry(1501);
    ASSERT_TRUE(panel()->entryFor(1500));
    EXPECT_EQ(next->y(), panel()->entryFor(1500)->y() + far->height() + kGap) << "the rows below make room";

    // Back at the top, entries show their own slices, folded and plain.
    SliceEntry* top = entry(0);
    EXPECT_EQ(top->nameLabel()->text(), "Slice 0");
    EXPECT_TRUE(!top->controls() || !top->controls()->isVisible());
    EXPECT_EQ(top->property("look").toString(), "");
    EXPECT_EQ(state.slices[0]->volume, 1);
    EXPECT_EQ(controls().slicesList->height(), (kSlices - 1) * rowPitch() + entry(1500)->height());
}

TEST_F(LongSliceList, TheWheelBringsTheEditingSliceIntoView) {
    state.selectedSliceForEditing = state.slices[40];
    updateSlicesList();
    const int folded = rowPitch() - kGap;

    for (const auto& [angle, expected] : {std::pair{-120, 41}, std::pair{120, 40}, std::pair{120, 39}}) {
        turnWheelOverList(angle);
        ASSERT_EQ(state.selectedSliceForEditing, state.slices[expected]);
        SliceEntry* e = panel()->entryFor(expected);
        ASSERT_TRUE(e) << expected;
        const QRect head(onScreen(e).topLeft(), QSize(e->width(), folded));
        EXPECT_TRUE(viewport()->rect().contains(head)) << expected;
        EXPECT_EQ(e->property("look").toString(), "editing");
    }

    // Far away, the list jumps to it; a header click on a row in view does not move the list.
    state.selectedSliceForEditing = state.slices[1200];
    turnWheelOverList(-120);
    ASSERT_TRUE(panel()->entryFor(1201));
    EXPECT_TRUE(viewport()->rect().contains(onScreen(panel()->entryFor(1201)).topLeft()));
    const int value = bar()->value();
    click(panel()->entryFor(1201)->header());
    EXPECT_EQ(bar()->value(), value);
}

TEST_F(LongSliceList, TabFollowsTheRowsAndTheFocusedEntryStaysWithItsSlice) {
    // Entries made in another order than the rows'.
    scrollTo(bar()->maximum() / 2);
    scrollTo(0);
    entry(2)->stopButton()->setFocus();
    // The next row's controls follow (its fold arrow may come first).
    QWidget* reached = nullptr;
    for (int tab = 0; tab < 3 && reached != entry(3)->playButton(); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget();
        EXPECT_TRUE(entry(3)->isAncestorOf(reached)) << "tab " << tab << " left row 3";
    }
    EXPECT_EQ(reached, entry(3)->playButton());
    while (QApplication::focusWidget() != entry(2)->stopButton() && entry(3)->isAncestorOf(QApplication::focusWidget()))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), entry(2)->stopButton());

    // An unfolded entry's controls come after its play row, before the next entry.
    unfolded(2);
    entry(2)->stopButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), entry(2)->sliderRow(Pitch)->slider());
    entry(2)->deleteButton()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (dynamic_cast<SliceEntryArrow*>(QApplication::focusWidget()))  // the row's fold arrow first
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), entry(3)->playButton());
    state.slices[2]->expanded = false;
    updateSlicesList();

    entry(2)->stopButton()->setFocus();
    SliceEntry* focused = entry(2);
    const auto before = made().size();
    scrollTo(bar()->maximum());
    EXPECT_EQ(panel()->entryFor(2), focused);
    EXPECT_EQ(focused->position(), 2);
    EXPECT_LE(made().size(), before + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(state.selectedSlice, 2) << "the focused Stop button still stops and highlights its own slice";
}

// Scrolling moves what the list shows by copying it and paints only the rows
// that come into view: what is on screen must be what painting the column
// afresh gives, at every step, down and back up and in either theme.
TEST_F(LongSliceList, ScrolledRowsOnScreenLookAsPaintedAfresh) {
    window->resize(kStartWidth, kStartHeight);
    QApplication::processEvents();
    QScreen* screen = window->screen();
    const auto onScreenNow = [&] {
        QApplication::processEvents();
        const QPoint at = viewport()->mapTo(window.get(), QPoint(0, 0));
        return screen->grabWindow(window->winId(), at.x(), at.y(), viewport()->width(), viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto paintedAfresh = [&] { return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const int notch = 3 * bar()->singleStep();
    for (const bool light : {false, true}) {
        if (light) QTest::mouseClick(controls().themeToggle, Qt::LeftButton);
        for (const int step : {notch, notch, notch, 7 * notch, -notch, -2 * notch}) {
            bar()->setValue(bar()->value() + step);
            const QImage shown = onScreenNow();
            ASSERT_FALSE(shown.isNull());
            const QImage fresh = paintedAfresh();
            ASSERT_EQ(shown.size(), fresh.size());
            // A stale or misplaced row differs by far more than the rounding
            // of an antialiased corner blended in another order.
            ASSERT_LE(largestChannelDifference(shown, fresh), 2) << "light " << light << " at " << bar()->value();
        }
    }
}
