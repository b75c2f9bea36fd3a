#include "editor/waveform_painter.h"

#include <QPainter>

namespace norv {

void drawSlices(QPainter& p, const WaveformPicture& picture, const QRect& exposed, SliceLineImages& lines) {
    drawWaveformButtons(p, picture.previewRunning);
    for (const WaveformMarker& m : picture.markers) {
        if (m.band) drawSliceBand(p, m, picture.height);
        lines.draw(p, m, m.x, picture.height, exposed);
        lines.draw(p, m, m.x2, picture.height, exposed);
        drawSliceLabel(p, m);
    }
}

void WaveformPainter::paint(QPainter& p, const WaveformPicture& picture, const QRect& exposed) {
    p.setClipRect(exposed);
    body_.paint(p, picture, exposed);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawSlices(p, picture, exposed, lines_);
    lines_.endPaint();
}

}  // namespace norv
