/*
 * Draws a glow around a button on a transparent child of the button's window, since the glow
 * reaches beyond the button. The overlay watches both widgets through an event filter and lays
 * itself out again when either changes. No list of overlays is kept: the window's direct children
 * are searched for the one that belongs to the button.
 */
#include "sequencer/queued_scene_glow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "sequencer/glow.h"
#include "widgets/theme.h"

namespace norv {
namespace {

constexpr int kGlowSpread = 15;
constexpr double kGlowOpacity = 0.8;
constexpr int kCornerRadius = 4;

class QueuedGlowOverlay : public QWidget {
public:
    explicit QueuedGlowOverlay(QWidget* button) : QWidget(button->window()), button_(button) {
        setObjectName("queuedSceneGlow");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The button moves with the window's layout as well as on its own.
        button->installEventFilter(this);
        parentWidget()->installEventFilter(this);
        // The overlay belongs to the window, not to the button, so it would otherwise outlive a
        // deleted button.
        connect(button, &QObject::destroyed, this, &QObject::deleteLater);
        follow();
    }

    QWidget* button() const { return button_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest: follow(); break;
        default: break;
        }
        // The events are only observed; returning true would keep them from the button and the
        // window.
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        // Takes off the margin follow() added, which gives the button's own outline in overlay
        // coordinates.
        const QRect box = rect().adjusted(kGlowSpread, kGlowSpread, -kGlowSpread, -kGlowSpread);
        QPainterPath around;  // the button itself stays as it paints itself
        around.addRect(rect());
        around.addRoundedRect(box, kCornerRadius, kCornerRadius);
        QColor brand = themeColor(Token::Brand);
        brand.setAlphaF(kGlowOpacity);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(around);
        paintOuterGlow(painter, box, kCornerRadius, brand, kGlowSpread);
    }

private:
    void follow() {
        if (!button_) return;
        const QPoint at = button_->mapTo(parentWidget(), QPoint(0, 0));
        // A 32 by 32 button at (100, 40) gets an overlay of 62 by 62 at (85, 25).
        setGeometry(QRect(at, button_->size()).adjusted(-kGlowSpread, -kGlowSpread, kGlowSpread, kGlowSpread));
        setVisible(button_->isVisible());
        raise();
    }

    QPointer<QWidget> button_;
};

QueuedGlowOverlay* overlayOf(const QWidget* button) {
    // Several buttons in one window can have overlays of the same name, so the button decides.
    for (auto* overlay : button->window()->findChildren<QueuedGlowOverlay*>("queuedSceneGlow",
                                                                            Qt::FindDirectChildrenOnly))
        if (overlay->button() == button) return overlay;
    return nullptr;
}

}  // namespace

void showQueuedGlow(QWidget* button, bool shown) {
    QueuedGlowOverlay* overlay = overlayOf(button);
    if (shown && !overlay)
        new QueuedGlowOverlay(button);
    else if (shown)
        overlay->update();  // a new theme's colour
    else
        delete overlay;
}

bool queuedGlowShown(const QWidget* button) { return overlayOf(button) != nullptr; }

}  // namespace norv
