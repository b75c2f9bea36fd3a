#include "editor/waveform/waveform_painter.h"

#include <QPainter>

#include "editor/waveform/row_strips.h"

namespace norv {
namespace {

// A band row holds up to three spans: its two antialiased edges and the inside.
constexpr int kBandSpansPerRow = 3;

void drawBand(QPainter& p, const WaveformMarker& m, int height, const QRect& exposed) {
    const QRect area = QRectF(m.x - 1, 0, m.x2 - m.x + 2, height).toAlignedRect().intersected(exposed);
    if (area.isEmpty()) return;
    paintInRowStrips(p, area, kBandSpansPerRow, [&] { drawSliceBand(p, m, height); });
}

}  // namespace

void drawSlices(QPainter& p, const WaveformPicture& picture, const QRect& exposed, SliceLineImages& lines,
                SliceLabelTexts& labels) {
    drawWaveformButtons(p, picture.previewRunning);
    for (const WaveformMarker& m : picture.markers) {
        if (m.band) drawBand(p, m, picture.height, exposed);
        lines.draw(p, m, m.x, picture.height, exposed);
        lines.draw(p, m, m.x2, picture.height, exposed);
        labels.draw(p, m, exposed);
    }
}

void WaveformPainter::paint(QPainter& p, const WaveformPicture& picture, const QRect& exposed) {
    p.setClipRect(exposed);
    body_.paint(p, picture, exposed);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawSlices(p, picture, exposed, lines_, labels_);
    lines_.endPaint();
}

}  // namespace norv
