#pragma once
// The raster engine hands a fill of 96 spans or more (a span: a run of pixels
// of one coverage within a row) to its thread pool and waits for it, which
// costs far more than a small fill on its own. A shape whose rows hold at
// most `spansPerRow` spans, painted through clips of a few whole rows at a
// time, stays on this thread; its pixels are those of painting it at once.
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace norv {

constexpr int kSpansPerFillOnThisThread = 95;

// Calls `paint` once per strip of the rows of `area`, clipped to the strip.
template <typename Paint>
void paintInRowStrips(QPainter& painter, const QRect& area, int spansPerRow, Paint&& paint) {
    const int rows = std::max(1, kSpansPerFillOnThisThread / spansPerRow);
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y)),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

}  // namespace norv
