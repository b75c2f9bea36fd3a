#include "editor/waveform/crowded_lines.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "editor/waveform/device_pixel_images.h"
#include "editor/waveform/row_strips.h"
#include "editor/waveform/slice_line_images.h"

namespace norv {
namespace {

bool overlap(const QRect& a, const QRect& b) { return a.left() <= b.right() && b.left() <= a.right(); }

bool narrow(const WaveformMarker& m, int height) {
    return overlap(SliceLineImages::lineArea(m, m.x, height), SliceLineImages::lineArea(m, m.x2, height));
}

// The marker's line at x over the device pixels of `row`, whose first pixel
// is at `rowLeft` device pixels: each pixel covered by the part of the line
// within it, as an antialiased line covers it.
void blendLine(QRgb* row, int rowLength, double rowLeft, const WaveformMarker& m, double x, double pixelRatio) {
    const double left = (x - m.lineWidth / 2) * pixelRatio - rowLeft;
    const double right = (x + m.lineWidth / 2) * pixelRatio - rowLeft;
    const QRgb colour = m.color.rgba();
    const double alpha = qAlpha(colour) / 255.0;
    const int first = std::max(0, static_cast<int>(std::floor(left)));
    const int end = std::min(rowLength, static_cast<int>(std::ceil(right)));
    for (int i = first; i < end; ++i) {
        const double coverage = std::min(right, i + 1.0) - std::max(left, static_cast<double>(i));
        const double a = alpha * coverage;
        const uint keep = 255 - static_cast<uint>(a * 255 + 0.5);
        const auto mix = [&](int channel, uint under) {
            return static_cast<uint>(channel * a + 0.5) + (under * keep + 127) / 255;
        };
        const QRgb under = row[i];
        row[i] = qRgba(mix(qRed(colour), qRed(under)), mix(qGreen(colour), qGreen(under)),
                       mix(qBlue(colour), qBlue(under)), mix(255, qAlpha(under)));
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

void drawCrowdedLines(QPainter& painter, std::span<const WaveformMarker> run, int height, const QRect& exposed) {
    QRect area;
    for (const WaveformMarker& m : run)
        area |= SliceLineImages::lineArea(m, m.x, height) | SliceLineImages::lineArea(m, m.x2, height);
    if (!area.intersects(exposed)) return;

    const double pixelRatio = devicePixelRatioOf(painter);
    QImage row = imageForDevicePixels(QSize(area.width(), 1), pixelRatio);
    row.fill(Qt::transparent);
    auto* pixels = reinterpret_cast<QRgb*>(row.scanLine(0));
    for (const WaveformMarker& m : run)
        for (double x : {m.x, m.x2}) blendLine(pixels, row.width(), area.left() * pixelRatio, m, x, pixelRatio);
    // A row high in units is several device pixels high on a dense screen.
    for (int y = 1; y < row.height(); ++y) std::copy_n(row.constScanLine(0), row.bytesPerLine(), row.scanLine(y));
    // Stretched without smoothing: the row repeats, pixel for pixel. Each
    // row of the copy is one span.
    paintInRowStrips(painter, area.intersected(exposed), 1, [&] { painter.drawImage(QRectF(area), row); });
}

}  // namespace norv
