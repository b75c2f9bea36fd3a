#include "editor/waveform/waveform_view.h"

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "audio/master_volume.h"
#include "app/ui.h"
#include "widgets/value_slider.h"
#include "app/views.h"
#include "editor/slice_editing.h"
#include "editor/waveform_geometry.h"
#include "editor/waveform/waveform_palette.h"
#include "editor/waveform/waveform_surface.h"

namespace norv {
namespace {

constexpr int kFrameMs = 16;
constexpr int kScrollAnimationMs = 300;

bool redrawPending = false;

// The area's size inside its border; empty while the Editor view is not shown.
QSize visibleAreaSize(const QScrollArea& area) {
    if (!area.isVisible()) return {};
    return area.contentsRect().size();
}

// The visible height once the surface is `surfaceWidth` wide: without the
// horizontal scroll bar when the surface is wider than the area.
int visibleHeightFor(const QScrollArea& area, int surfaceWidth, QSize visible) {
    const bool scrolls = surfaceWidth > visible.width();
    if (area.horizontalScrollBar()->isVisible() == scrolls) return area.viewport()->height();
    return scrolls ? visible.height() - area.horizontalScrollBar()->sizeHint().height() : visible.height();
}

// Asks for one redraw at the next display frame; repeated requests before it
// runs are one.
void redrawAtNextFrame() {
    if (redrawPending) return;
    redrawPending = true;
    QTimer::singleShot(kFrameMs, [] {
        redrawPending = false;
        drawWaveform();
    });
}

// Redraws when the area's visible height changes under the surface, as when
// the horizontal scroll bar comes or goes.
class AreaWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const WaveformSurface* surface = waveformSurface();
            const auto* viewport = static_cast<QWidget*>(watched);
            if (surface && surface->picture() && surface->picture()->height != viewport->height()) drawWaveform();
        }
        return false;
    }
};

}  // namespace

void watchWaveformArea() {
    if (QScrollArea* area = ui().waveformArea) area->viewport()->installEventFilter(new AreaWatcher(area));
}

WaveformSurface* waveformSurface() { return qobject_cast<WaveformSurface*>(ui().waveform); }

double waveformVolume() { return masterVolume(); }

void drawWaveform() {
    if (!state.audioBuffer) return;
    QScrollArea* area = ui().waveformArea;
    WaveformSurface* surface = waveformSurface();
    if (!area || !surface) return;

    const QSize visible = visibleAreaSize(*area);
    if (visible.width() <= 0 || visible.height() <= 0) {
        redrawAtNextFrame();
        return;
    }
    const int width = waveformSurfaceWidth(visible.width(), state.zoom);
    const int height = std::max(0, visibleHeightFor(*area, width, visible));
    const int scrollOffset = area->horizontalScrollBar()->value();
    surface->showPicture(composeWaveform(state, width, height, getWaveformPalette(), waveformVolume(),
                                         state.fullAudioSource != nullptr));
    // The offset in pixels stays, limited to the new width.
    area->horizontalScrollBar()->setValue(scrollOffset);
}

void clearWaveform() {
    if (WaveformSurface* surface = waveformSurface()) surface->clearPicture();
}

void scrollToSlice(const SliceRef& slice) {
    QScrollArea* area = ui().waveformArea;
    WaveformSurface* surface = waveformSurface();
    if (!area || !surface) return;
    const std::optional<double> offset =
        scrollOffsetForSlice(state, slice, surface->width(), area->viewport()->width());
    if (!offset) return;

    QScrollBar* bar = area->horizontalScrollBar();
    static QPointer<QPropertyAnimation> running;
    if (running) running->stop();
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(kScrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(std::min(static_cast<int>(std::lround(*offset)), bar->maximum()));
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace norv
