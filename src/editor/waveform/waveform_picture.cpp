/*
 * Gathers what the surface shows into one picture and holds the painting routines that draw its
 * parts. composeWaveform() reads the state once, picking the peak level for the zoom and turning
 * each slice's times into pixel edges with their style. The routines after it work from the
 * picture or a single marker, so they can be run again for any exposed part without going back to
 * the state.
 */
#include "editor/waveform/waveform_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include "widgets/fonts.h"
#include "audio/engine/audio_buffer.h"
#include "editor/waveform/slice_markers.h"
#include "editor/waveform_geometry.h"
#include "editor/waveform/waveform_outline.h"

namespace norv {
namespace {

constexpr int kLabelPx = 11;
constexpr double kLabelOffset = 5;
constexpr double kLabelBaseline = 15;
constexpr double kButtonOutline = 1.5;
const QRectF kPlaySquare(8, 8, 28, 28);
const QRectF kStopSquare(42, 8, 28, 28);
// Centred in the Stop square: 42 + 7 = 49 and 8 + 7 = 15, which leaves 7 px on each side of the 14
// px symbol.
const QRectF kStopSymbol(49, 15, 14, 14);

QColor rgba(int r, int g, int b, double alpha) { return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, alpha); }

// The fill is drawn without a pen and the outline without a brush, so the two translucent colours
// overlap only along the outline's inner half.
void drawButton(QPainter& p, const QRectF& square, const QColor& fill, const QColor& outline) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRect(square);
    p.setPen(QPen(outline, kButtonOutline));
    p.setBrush(Qt::NoBrush);
    p.drawRect(square);
}

}  // namespace

const QFont& sliceLabelFont() {
    static const QFont font = [] {
        QFont f = monoFont(kLabelPx);
        f.setBold(true);
        return f;
    }();
    return font;
}

QPointF sliceLabelBaseline(const WaveformMarker& m) {
    const double x = m.x + kLabelOffset;
    // A label that would start within reach of the Play and Stop squares is
    // written just below them, where the squares cannot hide it.
    const bool underButtons = x < kStopSquare.right() + kButtonOutline / 2;
    // The Stop square ends at 70, or 70.75 with half its outline. A marker at x = 60 starts its
    // label at 65, so the baseline drops to 36 + 15 = 51; one at x = 66 starts at 71 and stays at
    // 15.
    return {x, underButtons ? kStopSquare.bottom() + kLabelBaseline : kLabelBaseline};
}

void drawWaveformButtons(QPainter& p, bool previewRunning) {
    drawButton(p, kPlaySquare, rgba(0, 255, 136, previewRunning ? 0.4 : 0.15), rgba(0, 255, 136, 0.8));
    const QPointF triangle[] = {{17, 16}, {17, 28}, {28, 22}};
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0, 255, 136, 1));
    p.drawPolygon(triangle, 3);

    drawButton(p, kStopSquare, rgba(255, 51, 102, 0.15), rgba(255, 51, 102, 0.8));
    p.setPen(Qt::NoPen);
    p.fillRect(kStopSymbol, rgba(255, 51, 102, 1));
}

WaveformPicture composeWaveform(const State& s, int width, int height, const WaveformPalette& palette,
                                double volume, bool previewRunning) {
    WaveformPicture picture;
    picture.width = width;
    picture.height = height;
    picture.palette = palette;
    picture.volume = volume;
    picture.previewRunning = previewRunning;
    picture.cache = s.waveformCache;
    // With no cache yet, peaks stays null. The slices are still composed, and the body is painted
    // without an outline.
    if (picture.cache) picture.peaks = &waveformLevelForZoom(*picture.cache, s.zoom);

    const double duration = s.audioBuffer->duration();
    picture.markers.reserve(s.slices.size());
    for (int i = 0; i < static_cast<int>(s.slices.size()); ++i) {
        const Slice& slice = *s.slices[i];
        const SliceMarkerStyle style = sliceMarkerStyle(s, i);
        // The style's colour may be faded for the lines, so the label takes the slice colour
        // afresh at full strength.
        picture.markers.push_back({waveformXAt(slice.start, duration, width), waveformXAt(slice.end, duration, width),
                                   style.color, QColor(QString::fromStdString(sliceColor(i))), style.lineWidth,
                                   style.band, sliceMarkerLabel(i)});
    }
    return picture;
}

QLinearGradient waveformFillGradient(const WaveformPicture& picture) {
    // Spans the full surface height in surface coordinates and does not vary with x, so one strip
    // of it fits any range of columns.
    QLinearGradient gradient(0, 0, 0, picture.height);
    gradient.setColorAt(0, picture.palette.fillEdge);
    gradient.setColorAt(0.5, picture.palette.fillMid);
    gradient.setColorAt(1, picture.palette.fillEdge);
    return gradient;
}

// The polygon reaches past the exposed columns, so the caller's clip has to cut it. For columns 0
// to 63 it asks for -1 to 64, and waveformOutline() limits that to 0 to 64.
void fillWaveformOutline(QPainter& p, const WaveformPicture& picture, const QRect& exposed, const QBrush& brush) {
    // One column beyond each side of the exposed part, so that its edges are
    // filled as the whole outline fills them.
    const QPolygonF outline = waveformOutline(*picture.peaks, picture.width, picture.height, picture.volume,
                                              exposed.left() - 1, exposed.right() + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPolygon(outline);
}

void renderWaveformFromCache(QPainter& p, const WaveformPicture& picture, const QRect& exposed) {
    if (!picture.peaks || picture.peaks->empty()) return;
    p.fillRect(QRect(0, picture.height / 2, picture.width, 1), picture.palette.zeroLine);
    fillWaveformOutline(p, picture, exposed, waveformFillGradient(picture));
}

void drawSliceBand(QPainter& p, const WaveformMarker& m, int height) {
    QColor band = m.color;
    band.setAlpha(kHighlightBandAlpha);
    p.fillRect(QRectF(m.x, 0, m.x2 - m.x, height), band);
}

void drawSliceLine(QPainter& p, const WaveformMarker& m, double x, int height) {
    // Flat caps end the line exactly at the top and bottom; the pen is centred on x, so width 3
    // covers 1.5 px on each side.
    p.setPen(QPen(m.color, m.lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x, 0), QPointF(x, height));
}

void drawSliceLabel(QPainter& p, const WaveformMarker& m) {
    p.setFont(sliceLabelFont());
    p.setPen(m.labelColor);
    p.drawText(sliceLabelBaseline(m), m.label);
}

}  // namespace norv
