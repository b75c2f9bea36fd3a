// The zoom control and the pointer on the waveform surface.
#include <QLabel>
#include <QScrollArea>

#include <chrono>

#include "app/main_window.h"
#include "app/startup_hooks.h"
#include "model/state.h"
#include "app/ui.h"
#include "widgets/value_slider.h"
#include "app/views.h"
#include "audio/voices.h"
#include "editor/double_tap.h"
#include "editor/editing_wheel.h"
#include "editor/editor_actions.h"
#include "editor/slice_editing.h"
#include "editor/waveform/waveform_surface.h"
#include "editor/waveform/waveform_view.h"

namespace norv {
namespace {

// Read from the steady clock, so a change of the system time cannot distort the interval between
// two presses or moves.
double monotonicMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Lasts for the whole run of the program.
DoubleTapDetector doubleTaps;

void setSurfaceCursor(WaveformSurface* surface, WaveformCursor cursor) {
    surface->setCursor(cursor == WaveformCursor::ColResize ? Qt::SplitHCursor : Qt::CrossCursor);
}

// pressWaveform() decides what the press means and this turns the answer into playback or a
// cursor. A new slice or an ignored press needs nothing more here.
void onPress(WaveformSurface* surface, QPointF position, bool primaryButton) {
    switch (pressWaveform(doubleTaps, position.x(), position.y(), surface->width(), monotonicMs(), primaryButton)) {
        case WaveformPress::EdgeGrabbed: setSurfaceCursor(surface, WaveformCursor::ColResize); break;
        case WaveformPress::PlayFullSample: playFullAudio(); break;
        case WaveformPress::StopFullSample: stopFullAudio(); break;
        case WaveformPress::SliceMade:
        case WaveformPress::Ignored: break;
    }
}

// While an edge is dragged the pointer moves it and the resize cursor stays, even where the
// pointer has left the edge. The hover test applies only between drags. A value from
// moveEdgeDrag() is passed on to the playing slice's audio; an empty one leaves the audio alone.
void onMove(WaveformSurface* surface, QPointF position) {
    if (state.draggingSlice) {
        if (auto restart = moveEdgeDrag(position.x(), surface->width(), monotonicMs()))
            updatePlayingSliceAudio(*restart);
        setSurfaceCursor(surface, WaveformCursor::ColResize);
        return;
    }
    setSurfaceCursor(surface, waveformHoverCursor(state, position.x(), surface->width()));
}

// The crosshair returns even if the pointer still rests on an edge; the next move picks the hover
// cursor again.
void onRelease(WaveformSurface* surface) {
    if (auto restart = releaseEdgeDrag()) updatePlayingSliceAudio(*restart);
    setSurfaceCursor(surface, WaveformCursor::Crosshair);
}

// drawWaveform() is given no zoom, so the state has to hold the new one before the call.
void onZoom(double zoom) {
    state.zoom = zoom;
    ui().zoomValue->setText(QString::number(zoom, 'f', 1));
    drawWaveform();
}

}  // namespace

// Call it once: a second call would connect the handlers again, and each press would then be
// handled twice.
void wireWaveformControls() {
    const Ui& controls = ui();
    QObject::connect(controls.zoom, &ValueSlider::realValueChanged, controls.zoom, &onZoom);

    WaveformSurface* surface = waveformSurface();
    QObject::connect(surface, &WaveformSurface::pressed, surface,
                     [surface](QPointF p, bool primary) { onPress(surface, p, primary); });
    QObject::connect(surface, &WaveformSurface::moved, surface, [surface](QPointF p) { onMove(surface, p); });
    QObject::connect(surface, &WaveformSurface::released, surface, [surface] { onRelease(surface); });

    watchWaveformArea();
    installEditingWheel(controls.main);
}

}  // namespace norv
