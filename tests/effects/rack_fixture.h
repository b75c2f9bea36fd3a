#pragma once
// A started window with the effects rack, driven by real pointer events sent
// through the window, as the platform delivers them.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWheelEvent>
#include <QWindow>

#include "model/state.h"
#include "app/window_fixture.h"
#include "effects/rack/effects_rack.h"
#include "effects/rack/knob.h"

namespace norv::test {

class RackTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        WindowTest::TearDown();
        state = State{};
    }

    QWindow* handle() const { return window->windowHandle(); }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }

    Knob* knob(KnobId id) const {
        Knob* k = findKnob(id);
        EXPECT_NE(k, nullptr);
        return k;
    }
    template <class W = QWidget>
    W* control(const char* name) const {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString display(KnobId id) const { return control<QLabel>(knobSpec(id).displayName)->text(); }

    // Press on the knob, move `up` pixels up (and `right` to the side), release there.
    void dragKnob(KnobId id, int up, int right = 0) {
        const QPoint from = centreOf(knob(id));
        const QPoint to = from + QPoint(right, -up);
        QTest::mousePress(handle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(handle(), to);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, to);
    }

    void click(QWidget* w) { QTest::mouseClick(handle(), Qt::LeftButton, {}, centreOf(w)); }

    // One wheel event over the widget, delivered as one from the platform
    // (those alone travel up to the parents when ignored); returns whether
    // the window saw it too (it was not consumed).
    bool wheel(QWidget* w, QPoint angleDelta) {
        WheelWitness witness;
        window->installEventFilter(&witness);
        const QPointF local = QPointF(w->rect().center());
        QWheelEvent event(local, w->mapToGlobal(local), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(w, &event);  // (sendEvent would clear the flag)
        window->removeEventFilter(&witness);
        return witness.seen;
    }

private:
    struct WheelWitness : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Wheel) seen = true;
            return false;
        }
    };
};

}  // namespace norv::test
