// The Reverse switch of a slice-list entry, worked as users work it: a click,
// Space on the focused switch, Tab to reach it and the accessible Toggle
// action; and how it looks on and off in both themes.
#include <QAccessible>
#include <QPushButton>

#include "slice_list_fixture.h"
#include "support/accessible_actions.h"
#include "widgets/theme.h"

using namespace norv;
using namespace norv::test;

namespace {

class SliceReverse : public SliceList {
protected:
    void SetUp() override {
        SliceList::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(SliceReverse, TheSwitchIsNamedOffAtFirstAndShownForEveryUnfoldedEntry) {
    makeSlices(2);
    state.slices[1]->reverse = true;
    SliceEntry* first = unfolded(0);
    SliceEntry* second = unfolded(1);
    for (SliceEntry* e : {first, second}) {
        QPushButton* reverse = e->reverseButton();
        ASSERT_NE(reverse, nullptr);
        EXPECT_EQ(reverse->objectName(), "sliceReverse");
        EXPECT_EQ(reverse->text(), "REVERSE");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(reverse)->text(QAccessible::Name), "Reverse");
        EXPECT_TRUE(reverse->isCheckable());
        EXPECT_TRUE(reverse->isVisible());
    }
    EXPECT_FALSE(first->reverseButton()->isChecked());
    EXPECT_TRUE(second->reverseButton()->isChecked());
}

// Each gesture flips the slice's direction, the switch shows it, and, as
// with the entry's other buttons, the gesture counts as a click on the entry.
TEST_F(SliceReverse, ClickSpaceAndTheAccessibleToggleEachFlipIt) {
    makeSlices(2);
    SliceEntry* e = unfolded(1);
    QPushButton* reverse = e->reverseButton();
    const struct {
        const char* gesture;
        std::function<void()> act;
    } gestures[] = {
        {"click", [&] { click(reverse); }},
        {"Space", [&] {
             reverse->setFocus(Qt::TabFocusReason);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
         }},
        {"accessible Toggle", [&] { doAccessibleAction(reverse); }},
    };
    bool on = false;
    for (int round = 0; round < 2; ++round) {
        for (const auto& g : gestures) {
            SCOPED_TRACE(g.gesture);
            const std::optional<int> highlight = state.selectedSlice;
            g.act();
            on = !on;
            EXPECT_EQ(state.slices[1]->reverse, on);
            EXPECT_FALSE(state.slices[0]->reverse);
            EXPECT_EQ(entry(1)->reverseButton()->isChecked(), on);
            EXPECT_NE(state.selectedSlice, highlight);
        }
    }
}

TEST_F(SliceReverse, TabReachesItBetweenTheModeButtonsAndExport) {
    makeSlices(1);
    SliceEntry* e = unfolded(0);
    e->loopButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e->reverseButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e->exportButton());
}

// On, the switch is filled with the brand colour as the active mode button
// is; off, it looks like the mode button that is not active.
TEST_F(SliceReverse, OnAndOffLookLikeTheModeButtonsInBothThemes) {
    makeSlices(2);
    state.slices[0]->reverse = true;
    SliceEntry* on = unfolded(0);
    SliceEntry* off = unfolded(1);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        SCOPED_TRACE(themeName(theme).toStdString());
        applyTheme(theme);
        const auto fill = [&](QPushButton* b) { return shownColourAt(b, QPoint(6, b->height() / 2)); };
        EXPECT_EQ(fill(on->reverseButton()), fill(on->shotButton()));   // the active mode
        EXPECT_EQ(fill(off->reverseButton()), fill(off->loopButton())); // the other
        EXPECT_NE(fill(on->reverseButton()), fill(off->reverseButton()));
    }
    applyTheme(Theme::Dark);
}

}  // namespace
