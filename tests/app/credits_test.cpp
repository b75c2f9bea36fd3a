/*
 * Drives the credits overlay in a real main window: opened by a click on the title or by open(),
 * and closed by Escape, the Close button or a click on the backdrop. Each test starts its own
 * window through the fixture and reads the outcome back from the widgets. Tests that click in the
 * box or check where it stands wait 250 ms first, since it is still moving before that.
 */
#include "window_fixture.h"

#include "app/credits_modal.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace norv;
using norv::test::WindowTest;

using CreditsTest = WindowTest;

TEST_F(CreditsTest, ClosedAtStartOpenedByTheTitle) {
    MainWindow& w = start();
    auto* modal = w.findChild<CreditsModal*>("creditsModal");
    ASSERT_NE(modal, nullptr);
    EXPECT_FALSE(modal->isVisible());
    QTest::mouseClick(controls().appTitle, Qt::LeftButton);
    EXPECT_TRUE(modal->isVisible());
    EXPECT_EQ(modal->geometry(), w.rect());
    EXPECT_EQ(modal->findChild<QLabel*>("creditsTitle")->text(), "Norv");
    EXPECT_EQ(modal->findChild<QLabel*>("creditsTagline")->text(), "Professional Sample Slicer & 16-Step Sequencer");
}

// Opened for the first time, the box is as high as its whole text in the
// theme's fonts: nothing to scroll.
TEST_F(CreditsTest, FirstOpenedItHoldsItsWholeText) {
    MainWindow& w = start();
    QTest::mouseClick(controls().appTitle, Qt::LeftButton);
    auto* scroller = w.credits()->findChild<QScrollArea*>("creditsScroll");
    ASSERT_NE(scroller, nullptr);
    // Lets pending show and layout events run, so the sizes read below are the settled ones.
    QApplication::processEvents();
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
    // Checked apart from the scroll bar, because a bar can be hidden while the text is still cut
    // off.
    EXPECT_GE(scroller->viewport()->height(), scroller->widget()->sizeHint().height());
}

// Escape closes it, from its Close button (where the focus goes when it
// opens) or from a control behind it that kept the focus.
TEST_F(CreditsTest, EscapeClosesIt) {
    MainWindow& w = start();
    w.activateWindow();
    // A widget gets the keyboard focus only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    CreditsModal* modal = w.credits();
    for (QWidget* focus : {static_cast<QWidget*>(modal->closeButton()), static_cast<QWidget*>(controls().detectBtn)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        QTest::mouseClick(controls().appTitle, Qt::LeftButton);
        ASSERT_TRUE(modal->isOpen());
        // Replaces the focus that opening gave, so the second round sends Escape from a control
        // outside the overlay.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(modal->isOpen());
    }
    QTest::keyClick(controls().detectBtn, Qt::Key_Escape);  // closed: nothing to do
    EXPECT_FALSE(modal->isOpen());
}

TEST_F(CreditsTest, BoxIsAtMost500WideAnd80PercentHighAndCentred) {
    MainWindow& w = start();
    w.resize(1024, 640);
    QApplication::processEvents();
    w.credits()->open();
    QTest::qWait(250);  // the box rises into place
    QRect box = w.credits()->box()->geometry();
    EXPECT_LE(box.width(), 500);
    // For a window 640 high the limit is 512.
    EXPECT_LE(box.height(), 0.8 * 640);
    // One pixel of tolerance covers integer rounding: a box 500 wide at x 262 ends at pixel 761,
    // so its centre reads 511, while half of 1024 is 512.
    EXPECT_NEAR(box.center().x(), w.width() / 2, 1);
    EXPECT_NEAR(box.center().y(), w.height() / 2, 1);
    EXPECT_NEAR(w.credits()->backdropOpacity(), 1.0, 1e-9);
}

TEST_F(CreditsTest, ClickInsideTheBoxKeepsItOpen) {
    MainWindow& w = start();
    w.credits()->open();
    QTest::qWait(250);
    QFrame* box = w.credits()->box();
    // A mouse event that a widget ignores goes on to its parent, so a click on the box, or on the
    // label inside it below, could otherwise reach the overlay and count as one on the backdrop.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, 6));
    EXPECT_TRUE(w.credits()->isVisible());
    QTest::mouseClick(box->findChild<QLabel*>("creditsTagline"), Qt::LeftButton);
    EXPECT_TRUE(w.credits()->isVisible());
}

TEST_F(CreditsTest, BackdropClickOrCloseClosesIt) {
    MainWindow& w = start();
    w.credits()->open();
    QTest::qWait(250);
    QTest::mouseClick(w.credits(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(w.credits()->isVisible());

    // Opening again also shows that an overlay closed by its backdrop can be reused.
    w.credits()->open();
    QTest::qWait(250);
    QTest::mouseClick(w.credits()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w.credits()->isVisible());
}

TEST_F(CreditsTest, FollowsTheWindowWhenResizedWhileOpen) {
    MainWindow& w = start();
    w.credits()->open();
    w.resize(1100, 700);
    QApplication::processEvents();
    EXPECT_EQ(w.credits()->geometry(), w.rect());
    // The limit follows the new height: 0.8 of 700 is 560.
    EXPECT_LE(w.credits()->box()->height(), 0.8 * 700);
}
