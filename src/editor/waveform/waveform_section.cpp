/*
 * Builds the panel with the scrolling waveform and its Zoom and Volume bar, and decides when the
 * surface gets a new picture. Announced changes arrive in follow(), which redraws, scrolls or
 * clears the surface. redraw() composes a picture from the shared state at the area's visible
 * size; if there is no size yet it marks the draw as owed, and the event filter on the viewport
 * makes up for it at a later show or resize. Pointer signals go to the slice editing functions,
 * whose answers become playback calls and cursor shapes.
 */
#include "editor/waveform/waveform_section.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "playing/master_volume.h"
#include "playing/slice_playing.h"
#include "editor/double_tap.h"
#include "editor/editing_wheel.h"
#include "editor/editor_actions.h"
#include "editor/slice_editing.h"
#include "editor/waveform/output_meter_view.h"
#include "editor/waveform/waveform_palette.h"
#include "editor/waveform/waveform_surface.h"
#include "editor/waveform_geometry.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/value_slider.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

constexpr int kMinWaveformHeight = 200;
// Spacing of the column and vertical margin of the control bar, normal and
// compact.
constexpr int kSpacing = 10;
constexpr int kCompactSpacing = 4;
constexpr int kBarMargin = 6;
constexpr int kCompactBarMargin = 3;
constexpr int kFrameMs = 16;
constexpr int kScrollAnimationMs = 300;

double monotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The area's size inside its border; empty while the Editor view is not shown.
QSize visibleAreaSize(const QScrollArea& area) {
    if (!area.isVisible()) return {};
    // This leaves out the frame but still counts the strip a scroll bar takes, so the size stays
    // the same as the bar comes and goes.
    return area.contentsRect().size();
}

// The visible height once the surface is `surfaceWidth` wide: without the
// horizontal scroll bar when the surface is wider than the area.
int visibleHeightFor(const QScrollArea& area, int surfaceWidth, QSize visible) {
    const bool scrolls = surfaceWidth > visible.width();
    // If the bar is already as the new width needs it, the viewport's height holds. Otherwise the
    // height is worked out ahead of the layout: 300 px inside the border with a 12 px bar about to
    // appear gives 288.
    if (area.horizontalScrollBar()->isVisible() == scrolls) return area.viewport()->height();
    return scrolls ? visible.height() - area.horizontalScrollBar()->sizeHint().height() : visible.height();
}

// One half of the control bar: caption, slider, read-out and its unit.
QWidget* controlBarHalf(const QString& caption, ValueSlider* slider, QLabel* readout, const QString& unit) {
    auto* half = makeContainer({}, nullptr, true, 10);
    half->layout()->addWidget(makeLabel({}, caption.toUpper(), "sectionTitle"));
    half->layout()->addWidget(slider);
    auto* value = makeContainer({}, nullptr, true, 0);
    value->layout()->addWidget(readout);
    value->layout()->addWidget(makeLabel({}, unit, "readout"));
    static_cast<QBoxLayout*>(value->layout())->addStretch(1);
    // A fixed width keeps the slider from changing length as the read-out grows, as from 9.5 to
    // 10.0.
    value->setFixedWidth(44);
    half->layout()->addWidget(value);
    return half;
}

// Rounded, not cut off: 0.29 × 100 comes out just below 29 in floating point and would otherwise
// read 28.
QString volumeReadout() { return QString::number(std::lround(masterVolume() * 100)); }

void setSurfaceCursor(WaveformSurface* surface, WaveformCursor cursor) {
    surface->setCursor(cursor == WaveformCursor::ColResize ? Qt::SplitHCursor : Qt::CrossCursor);
}

// Redraws when the area's visible size changes under the surface: once the
// layout has settled after a resize of the window, when the horizontal
// scroll bar comes or goes, or when the area shows with a draw still owed.
class AreaSizeWatcher : public QObject {
public:
    // Owned by the section as its QObject parent, so the pointer back to it stays valid for the
    // watcher's life.
    explicit AreaSizeWatcher(WaveformSection* section) : QObject(section), section_(section) {}

protected:
    // Returns false so that the viewport still handles the event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) section_->redrawIfOutOfDate();
        return false;
    }

private:
    WaveformSection* section_;
};

}  // namespace

WaveformSection::WaveformSection() : surface_(new WaveformSurface) {
    setObjectName("waveformSection");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(makeSectionTitle("Waveform"));

    surface_->setObjectName("waveform");
    setRole(surface_, "waveform");
    area_ = makeScrollArea(surface_, Scroll::Horizontal);
    area_->setObjectName("waveformArea");
    area_->setMinimumHeight(kMinWaveformHeight);
    column->addWidget(area_, 1);
    column->addWidget(buildControlBar());

    // These follow the building of the widgets: the filter is installed on the viewport of area_,
    // and follow() writes to the labels and the slider that buildControlBar() makes.
    watchAreaSize();
    wirePointer();
    installEditingWheel(this);
    followChanges(this,
                  {Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited, Change::EditingSliceShown,
                   Change::Zoom, Change::MasterVolume, Change::Theme, Change::WindowResized},
                  [this](Change change) { follow(change); });
}

QWidget* WaveformSection::buildControlBar() {
    zoom_ = new ValueSlider(1, 10, 0.5, 1);
    zoom_->setObjectName("zoom");
    zoom_->setAccessibleName("Zoom");
    zoomValue_ = makeLabel("zoomValue", "1", "readout");
    // The state is written before the announcement, because follow() reads state.zoom for both the
    // read-out and the redraw.
    connect(zoom_, &ValueSlider::realValueChanged, this, [](double zoom) {
        state.zoom = zoom;
        announce(Change::Zoom);
    });

    volume_ = new ValueSlider(0, 1, 0.01, masterVolume());
    volume_->setObjectName("masterVolume");
    volume_->setAccessibleName("Volume");
    volume_->setShownScale(100);
    volumeValue_ = makeLabel("volumeValue", volumeReadout(), "readout");
    // Sets the volume only; the read-out is brought up to date in follow() when the MasterVolume
    // change arrives.
    connect(volume_, &ValueSlider::realValueChanged, this, [](double value) { setMasterVolume(value); });

    auto* bar = makeContainer("controlBar", "box", true, 24);
    bar->layout()->setContentsMargins(12, kBarMargin, 12, kBarMargin);
    controlBar_ = bar;
    auto* row = static_cast<QBoxLayout*>(bar->layout());
    row->addWidget(controlBarHalf("Zoom", zoom_, zoomValue_, "x"), 1);
    QWidget* volumeHalf = controlBarHalf("Volume", volume_, volumeValue_, "%");
    volumeHalf->layout()->addWidget(buildOutputMeter());
    row->addWidget(volumeHalf, 1);
    return bar;
}

void WaveformSection::setDropHighlight(bool on) {
    // Skips the restyling below when nothing changes, as when a drag keeps reporting the same
    // state.
    if (dropHighlighted() == on) return;
    area_->setProperty("dropTarget", on);
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the style is
    // taken off and put on again to make the new value show.
    area_->style()->unpolish(area_);
    area_->style()->polish(area_);
    area_->update();
}

// The property is the only record of the highlight. Before it is first set it reads as an invalid
// QVariant, which gives false.
bool WaveformSection::dropHighlighted() const { return area_->property("dropTarget").toBool(); }

void WaveformSection::setCompact(bool compact) {
    layout()->setSpacing(compact ? kCompactSpacing : kSpacing);
    const int margin = compact ? kCompactBarMargin : kBarMargin;
    controlBar_->layout()->setContentsMargins(12, margin, 12, margin);
}

// A case that breaks goes on to the redraw at the end; one that returns has dealt with the change
// by itself.
void WaveformSection::follow(Change change) {
    switch (change) {
        case Change::SampleReplaced:
            // redraw() does nothing without a sample, so the old picture has to be cleared here or
            // it would stay on the surface.
            if (!state.audioBuffer) {
                surface_->clearPicture();
                return;
            }
            break;
        case Change::EditingSliceShown: scrollToEditingSlice(); return;
        // The area takes its new size once the layout has settled, which may
        // be after this announcement.
        case Change::WindowResized: redrawAtNextFrame(); return;
        case Change::Zoom: zoomValue_->setText(QString::number(state.zoom, 'f', 1)); break;
        case Change::MasterVolume: {
            // The slider shows the value in its steps; it must not write them back.
            const QSignalBlocker quiet(volume_);
            volume_->setRealValue(masterVolume());
            volumeValue_->setText(volumeReadout());
            break;
        }
        default: break;
    }
    redraw();
}

// Watches the viewport and not the area, since the viewport is also resized when the horizontal
// scroll bar comes or goes.
void WaveformSection::watchAreaSize() { area_->viewport()->installEventFilter(new AreaSizeWatcher(this)); }

void WaveformSection::redrawIfOutOfDate() {
    // A redraw can itself show or hide the scroll bar and so resize the viewport, which leads back
    // here. The size test ends that round once the picture matches the viewport.
    if (drawOwed_ || !pictureFitsArea()) redraw();
}

bool WaveformSection::pictureFitsArea() const {
    const std::optional<WaveformPicture>& picture = surface_->picture();
    // With nothing drawn there is nothing out of date; a draw that could not be made is tracked by
    // drawOwed_ instead.
    if (!picture) return true;
    const QSize visible = visibleAreaSize(*area_);
    return picture->width == waveformSurfaceWidth(visible.width(), state.zoom) &&
           picture->height == area_->viewport()->height();
}

void WaveformSection::wirePointer() {
    static DoubleTapDetector doubleTaps;  // lasts for the whole run of the program
    WaveformSurface* surface = surface_;
    // Shared by the release, a second press and a cancel, so a drag ends the same way whichever
    // comes first. It captures only the surface pointer, so the handlers can hold copies.
    const auto endDrag = [surface] {
        if (auto restart = releaseEdgeDrag()) updatePlayingSliceAudio(*restart);
        setSurfaceCursor(surface, WaveformCursor::Crosshair);
    };
    connect(surface, &WaveformSurface::pressed, this, [surface, endDrag](QPointF p, bool primary) {
        // A second button pressed during a drag ends it, as its release would.
        if (state.draggingSlice) return endDrag();
        switch (pressWaveform(doubleTaps, p.x(), p.y(), surface->width(), monotonicMs(), primary)) {
            case WaveformPress::EdgeGrabbed: setSurfaceCursor(surface, WaveformCursor::ColResize); break;
            case WaveformPress::PlayFullSample: playFullAudio(); break;
            case WaveformPress::StopFullSample: stopFullAudio(); break;
            case WaveformPress::SliceMade:
            case WaveformPress::Ignored: break;
        }
    });
    connect(surface, &WaveformSurface::moved, this, [surface](QPointF p) {
        if (state.draggingSlice) {
            if (auto restart = moveEdgeDrag(p.x(), surface->width(), monotonicMs())) updatePlayingSliceAudio(*restart);
            setSurfaceCursor(surface, WaveformCursor::ColResize);
            return;
        }
        setSurfaceCursor(surface, waveformHoverCursor(state, p.x(), surface->width()));
    });
    connect(surface, &WaveformSurface::released, this, endDrag);
    connect(surface, &WaveformSurface::cancelled, this, [endDrag] {
        // A cancel without a drag leaves the cursor and the audio alone.
        if (state.draggingSlice) endDrag();
    });
}

void WaveformSection::redrawAtNextFrame() {
    // Requests within one 16 ms wait share a single redraw, so a stream of window resizes does not
    // compose a picture for each.
    if (redrawPending_) return;
    redrawPending_ = true;
    QTimer::singleShot(kFrameMs, this, [this] {
        // Cleared before drawing, so a resize announced during the redraw can book another one.
        redrawPending_ = false;
        redraw();
    });
}

void WaveformSection::redraw() {
    if (!state.audioBuffer) return;
    const QSize visible = visibleAreaSize(*area_);
    // Set afresh at each attempt with a sample, so a draw that finds a usable size also clears the
    // debt.
    drawOwed_ = visible.width() <= 0 || visible.height() <= 0;
    if (drawOwed_) return;  // drawn once the area shows with a size
    const int width = waveformSurfaceWidth(visible.width(), state.zoom);
    const int height = std::max(0, visibleHeightFor(*area_, width, visible));
    // Read before the new picture goes in, because a change of the surface's width can move the
    // bar.
    const int scrollOffset = area_->horizontalScrollBar()->value();
    surface_->showPicture(composeWaveform(state, width, height, getWaveformPalette(), masterVolume(),
                                          state.fullAudioSource != nullptr));
    // The offset in pixels stays, limited to the new width.
    area_->horizontalScrollBar()->setValue(scrollOffset);
}

void WaveformSection::scrollToEditingSlice() {
    const std::optional<double> offset =
        scrollOffsetForSlice(state, state.selectedSliceForEditing, surface_->width(), area_->viewport()->width());
    // No offset means there is nothing to scroll to, and an animation already running is left to
    // finish.
    if (!offset) return;

    QScrollBar* bar = area_->horizontalScrollBar();
    static QPointer<QPropertyAnimation> running;
    // Two animations on the same bar would fight over its value. The stopped one deletes itself,
    // and the QPointer then turns null, so no dangling pointer is left after a normal finish
    // either.
    if (running) running->stop();
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(kScrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    // Limited to what the bar can reach: with an offset of 1200 and a maximum of 1000, an uncapped
    // animation would hit the end early and lose the slow finish of its easing curve.
    animation->setEndValue(std::min(static_cast<int>(std::lround(*offset)), bar->maximum()));
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace norv
