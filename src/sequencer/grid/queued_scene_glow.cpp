/*
 * Paints a glow around a button on an overlay that OverlayAround supplies, found again by name.
 * One call creates, repaints or deletes it, so repeating the same request does not stack overlays.
 */
#include "sequencer/grid/queued_scene_glow.h"

#include <QPainter>
#include <QPainterPath>

#include "sequencer/grid/glow.h"
#include "widgets/overlay_around.h"
#include "widgets/theme.h"

namespace norv {
namespace {

constexpr int kGlowSpread = 15;
constexpr double kGlowOpacity = 0.8;
constexpr int kCornerRadius = 4;
const QString kName = "queuedSceneGlow";

class QueuedGlowOverlay : public OverlayAround {
public:
    explicit QueuedGlowOverlay(QWidget* button) : OverlayAround(button, kGlowSpread, kName) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect box = aroundArea();
        QPainterPath around;  // the button itself stays as it paints itself
        around.addRect(rect());
        around.addRoundedRect(box, kCornerRadius, kCornerRadius);
        QColor brand = themeColor(Token::Brand);
        brand.setAlphaF(kGlowOpacity);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The path's default odd-even rule makes the inner rounded rectangle a hole, so painting
        // is clipped to the ring outside the button.
        painter.setClipPath(around);
        paintOuterGlow(painter, box, kCornerRadius, brand, kGlowSpread);
    }
};

}  // namespace

void showQueuedGlow(QWidget* button, bool shown) {
    OverlayAround* overlay = overlayAround(button, kName);
    if (shown && !overlay)
        new QueuedGlowOverlay(button);
    else if (shown)
        overlay->update();  // a new theme's colour
    else
        delete overlay;
}

}  // namespace norv
