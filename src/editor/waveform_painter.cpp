#include "editor/waveform_painter.h"

#include <QPainter>

#include <algorithm>

namespace norv {
namespace {

// Rows per strip: a fill of more than about 96 spans is split by the raster
// engine across a thread pool and waited for, which costs far more than the
// fill itself; a band row holds up to three spans (two antialiased edges and
// the inside).
constexpr int kStripRows = 31;

// The band painted as drawSliceBand paints it, in strips of rows (whole rows,
// so the antialiasing of its edges is that of the whole band).
void drawBandInStrips(QPainter& p, const WaveformMarker& m, int height, const QRect& exposed) {
    if (!QRectF(m.x - 1, 0, m.x2 - m.x + 2, height).intersects(exposed)) return;
    const int top = std::max(0, exposed.top());
    const int bottom = std::min(height, exposed.bottom() + 1);
    for (int y = top; y < bottom; y += kStripRows) {
        p.save();
        p.setClipRect(QRect(exposed.left(), y, exposed.width(), std::min(kStripRows, bottom - y)), Qt::IntersectClip);
        drawSliceBand(p, m, height);
        p.restore();
    }
}

}  // namespace

void drawSlices(QPainter& p, const WaveformPicture& picture, const QRect& exposed, SliceLineImages& lines,
                SliceLabelTexts& labels) {
    drawWaveformButtons(p, picture.previewRunning);
    for (const WaveformMarker& m : picture.markers) {
        if (m.band) drawBandInStrips(p, m, picture.height, exposed);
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
