#pragma once
// What one redraw of the waveform surface shows, taken from the state record
// at the moment of drawing, and how its parts are painted. The surface keeps its
// picture until the next redraw, so a repaint of part of it (scrolling,
// exposure) shows exactly what the last redraw drew.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

#include "model/state.h"
#include "audio/waveform_cache.h"
#include "editor/waveform/waveform_palette.h"

class QPainter;

namespace norv {

struct WaveformMarker {
    double x = 0;   // start edge, surface pixels
    double x2 = 0;  // end edge
    QColor color;       // of the lines
    QColor labelColor;  // the slice colour itself
    double lineWidth = 2;
    bool band = false;  // the highlighted slice's band in the colour at alpha 0x30
    QString label;
};

struct WaveformPicture {
    int width = 0;
    int height = 0;
    WaveformPalette palette;
    std::shared_ptr<const WaveformCache> cache;  // keeps `peaks` alive
    const WaveformLevel* peaks = nullptr;        // the level chosen for the zoom
    double volume = 1;                           // master volume, 0 to 1
    bool previewRunning = false;                 // the Play button is lit
    std::vector<WaveformMarker> markers;         // in list order
};

// The picture of a W × H surface for the current sample, zoom, slices,
// highlight and editing slice. Needs a sample.
WaveformPicture composeWaveform(const State& s, int width, int height, const WaveformPalette& palette,
                                double volume, bool previewRunning);

// The zero line and the filled outline, over the columns of `exposed`.
void renderWaveformFromCache(QPainter& painter, const WaveformPicture& picture, const QRect& exposed);
// The outline's fill: the palette's edge colour at the top and bottom, its
// middle colour at the centre line.
QLinearGradient waveformFillGradient(const WaveformPicture& picture);
// The outline alone over the columns of `exposed`, filled with `brush`. Needs peaks.
void fillWaveformOutline(QPainter& painter, const WaveformPicture& picture, const QRect& exposed, const QBrush& brush);

// The pieces drawSlices (waveform_painter.h) puts over the waveform, each
// painted as it appears on the surface: the Play and Stop buttons; a slice's
// highlight band; one of its edge lines at `x`; its label.
void drawWaveformButtons(QPainter& painter, bool previewRunning);
void drawSliceBand(QPainter& painter, const WaveformMarker& marker, int height);
void drawSliceLine(QPainter& painter, const WaveformMarker& marker, double x, int height);
void drawSliceLabel(QPainter& painter, const WaveformMarker& marker);
// The label's face and where its baseline starts: 5 px right of the start
// edge, 15 px from the top, or 15 px below the Play and Stop squares for a
// label that would start beside them.
const QFont& sliceLabelFont();
QPointF sliceLabelBaseline(const WaveformMarker& marker);

}  // namespace norv
