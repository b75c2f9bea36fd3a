/*
 * Keeps one prepared text for each distinct label, shared by the markers that carry it, for both
 * measuring and drawing. Entries are added on first use and not removed.
 */
#include "editor/waveform/slice_label_texts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace norv {

namespace {

double labelAscent() {
    // Measured once for the whole run, which relies on the label font staying the same.
    static const double ascent = QFontMetricsF(sliceLabelFont()).ascent();
    return ascent;
}

}  // namespace

const QStaticText& SliceLabelTexts::text(const QString& label) {
    auto it = texts_.find(label);
    if (it == texts_.end()) {
        QStaticText text(label);
        // A label containing markup is shown as typed.
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), sliceLabelFont());
        it = texts_.insert(label, text);
    }
    // This reference may go stale when another label is inserted, so use it before asking for the
    // next.
    return *it;
}

QRectF SliceLabelTexts::bounds(const WaveformMarker& marker) {
    const QPointF topLeft = sliceLabelBaseline(marker) - QPointF(0, labelAscent());
    return QRectF(topLeft, text(marker.label).size());
}

void SliceLabelTexts::draw(QPainter& painter, const WaveformMarker& marker, const QRect& exposed) {
    const QStaticText& label = text(marker.label);
    const QPointF baseline = sliceLabelBaseline(marker);
    // Generous by a few pixels for glyphs reaching past their advance.
    const QRectF area(baseline.x() - 4, 0, label.size().width() + 8, label.size().height() + baseline.y());
    if (!area.intersects(exposed)) return;
    painter.setFont(sliceLabelFont());
    painter.setPen(marker.labelColor);
    // Static text is placed by its top left corner, hence the step up from the baseline.
    painter.drawStaticText(baseline - QPointF(0, labelAscent()), label);
}

}  // namespace norv
