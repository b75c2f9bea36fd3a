#include "editor/waveform/slice_label_texts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace norv {

void SliceLabelTexts::draw(QPainter& painter, const WaveformMarker& marker, const QRect& exposed) {
    auto it = texts_.find(marker.label);
    if (it == texts_.end()) {
        QStaticText text(marker.label);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), sliceLabelFont());
        it = texts_.insert(marker.label, text);
    }
    const QPointF baseline = sliceLabelBaseline(marker);
    // Generous by a few pixels for glyphs reaching past their advance.
    const QRectF area(baseline.x() - 4, 0, it->size().width() + 8, it->size().height() + baseline.y());
    if (!area.intersects(exposed)) return;
    painter.setFont(sliceLabelFont());
    painter.setPen(marker.labelColor);
    painter.drawStaticText(baseline - QPointF(0, QFontMetricsF(sliceLabelFont()).ascent()), *it);
}

}  // namespace norv
