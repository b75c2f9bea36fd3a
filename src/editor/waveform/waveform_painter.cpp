#include "editor/waveform/waveform_painter.h"

#include <QPainter>

#include "editor/waveform/crowded_lines.h"
#include "editor/waveform/row_strips.h"

#include <span>

namespace norv {
namespace {

// A band row holds up to three spans: its two antialiased edges and the inside.
constexpr int kBandSpansPerRow = 3;

void drawBand(QPainter& p, const WaveformMarker& m, int height, const QRect& exposed) {
    const QRect area = QRectF(m.x - 1, 0, m.x2 - m.x + 2, height).toAlignedRect().intersected(exposed);
    if (area.isEmpty()) return;
    paintInRowStrips(p, area, kBandSpansPerRow, [&] { drawSliceBand(p, m, height); });
}

// Labels in list order, each one left out where it would overlap the last
// one written, which stays readable.
class LabelWriter {
public:
    LabelWriter(QPainter& painter, const QRect& exposed, SliceLabelTexts& labels)
        : painter_(painter), exposed_(exposed), labels_(labels) {}

    void write(const WaveformMarker& m) {
        // Most labels of a crowd start within the last one written, on its line.
        const QPointF start = sliceLabelBaseline(m);
        if (start.y() == lastBaseline_ && start.x() >= lastWritten_.left() && start.x() < lastWritten_.right()) return;
        const QRectF bounds = labels_.bounds(m);
        if (bounds.intersects(lastWritten_)) return;
        labels_.draw(painter_, m, exposed_);
        lastWritten_ = bounds;
        lastBaseline_ = start.y();
    }

private:
    QPainter& painter_;
    const QRect& exposed_;
    SliceLabelTexts& labels_;
    QRectF lastWritten_;
    double lastBaseline_ = -1;
};

}  // namespace

void drawSlices(QPainter& p, const WaveformPicture& picture, const QRect& exposed, SliceLineImages& lines,
                SliceLabelTexts& labels) {
    drawWaveformButtons(p, picture.previewRunning);
    LabelWriter writer(p, exposed, labels);
    const std::span<const WaveformMarker> markers(picture.markers);
    for (std::size_t i = 0; i < markers.size();) {
        const std::span<const WaveformMarker> rest = markers.subspan(i);
        if (const std::size_t crowd = crowdedRunLength(rest, picture.height)) {
            // The crowd's bands, its lines blended at once, then its labels.
            const std::span<const WaveformMarker> run = rest.first(crowd);
            for (const WaveformMarker& m : run)
                if (m.band) drawBand(p, m, picture.height, exposed);
            drawCrowdedLines(p, run, picture.height, exposed);
            for (const WaveformMarker& m : run) writer.write(m);
            i += crowd;
            continue;
        }
        const WaveformMarker& m = markers[i++];
        if (m.band) drawBand(p, m, picture.height, exposed);
        lines.draw(p, m, m.x, picture.height, exposed);
        lines.draw(p, m, m.x2, picture.height, exposed);
        writer.write(m);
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
