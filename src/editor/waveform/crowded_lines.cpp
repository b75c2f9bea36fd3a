#include "editor/waveform/crowded_lines.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include "editor/waveform/device_pixel_images.h"

namespace norv {
namespace {

bool overlap(const QRect& a, const QRect& b) { return a.left() <= b.right() && b.left() <= a.right(); }

bool narrow(const WaveformMarker& m, int height) {
    return overlap(SliceLineImages::lineArea(m, m.x, height), SliceLineImages::lineArea(m, m.x2, height));
}

// Premultiplied `source` over `target`, pixel by pixel.
void blendRow(QRgb* target, const QRgb* source, int count) {
    for (int i = 0; i < count; ++i) {
        const QRgb s = source[i];
        const uint keep = 255 - qAlpha(s);
        if (keep == 255) continue;
        const QRgb t = target[i];
        const auto mix = [keep](uint sc, uint tc) { return sc + (tc * keep + 127) / 255; };
        target[i] = qRgba(mix(qRed(s), qRed(t)), mix(qGreen(s), qGreen(t)), mix(qBlue(s), qBlue(t)),
                          mix(qAlpha(s), qAlpha(t)));
    }
}

}  // namespace

std::size_t crowdedRunLength(std::span<const WaveformMarker> markers, int height) {
    std::size_t length = 0;
    while (length < markers.size() && narrow(markers[length], height) &&
           (length == 0 || overlap(SliceLineImages::lineArea(markers[length - 1], markers[length - 1].x2, height),
                                   SliceLineImages::lineArea(markers[length], markers[length].x, height))))
        ++length;
    return length >= kCrowdedSlices ? length : 0;
}

void drawCrowdedLines(QPainter& painter, std::span<const WaveformMarker> run, int height, const QRect& exposed,
                      SliceLineImages& lines) {
    QRect area;
    for (const WaveformMarker& m : run)
        area |= SliceLineImages::lineArea(m, m.x, height) | SliceLineImages::lineArea(m, m.x2, height);
    if (!area.intersects(exposed)) return;

    const double pixelRatio = devicePixelRatioOf(painter);
    QImage row = imageForDevicePixels(QSize(area.width(), 1), pixelRatio);
    row.fill(Qt::transparent);
    auto* target = reinterpret_cast<QRgb*>(row.scanLine(0));
    for (const WaveformMarker& m : run) {
        for (double x : {m.x, m.x2}) {
            const QImage& line = lines.row(m, x, pixelRatio);
            const int offset =
                static_cast<int>(std::lround((SliceLineImages::lineArea(m, x, 1).left() - area.left()) * pixelRatio));
            const int count = std::min(line.width(), row.width() - offset);
            blendRow(target + offset, reinterpret_cast<const QRgb*>(line.constScanLine(0)), count);
        }
    }
    // Stretched without smoothing: the row repeats, pixel for pixel.
    painter.drawImage(QRectF(area), row);
}

}  // namespace norv
