#include "editor/waveform/slice_line_images.h"

#include <QPainter>

#include <cmath>

#include "editor/waveform/device_pixel_images.h"
#include "editor/waveform/row_strips.h"

namespace norv {

namespace {
// Images kept beyond twice the number one paint used.
constexpr std::size_t kSpareImages = 64;
// A line up to 3 pixels wide touches at most four columns of a row.
constexpr int kLineSpansPerRow = 4;
}  // namespace

void SliceLineImages::draw(QPainter& painter, const WaveformMarker& marker, double x, int height,
                           const QRect& exposed) {
    // One spare column on each side for the antialiased edges.
    const double halfWidth = marker.lineWidth / 2;
    const int left = static_cast<int>(std::floor(x - halfWidth)) - 1;
    const int right = static_cast<int>(std::floor(x + halfWidth)) + 1;
    const QRect area(left, 0, right - left + 1, height);
    if (!area.intersects(exposed)) return;

    const double pixelRatio = devicePixelRatioOf(painter);
    Entry& entry = images_[Key{marker.color.rgba64(), marker.lineWidth, x - left, height, pixelRatio}];
    if (entry.image.isNull()) {
        entry.image = imageForDevicePixels(area.size(), pixelRatio);
        entry.image.fill(Qt::transparent);
        QPainter p(&entry.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(-left, 0);
        paintInRowStrips(p, area, kLineSpansPerRow, [&] { drawSliceLine(p, marker, x, height); });
    }
    if (!entry.used) ++usedSinceEnd_;
    entry.used = true;
    painter.drawImage(area.topLeft(), entry.image);
}

void SliceLineImages::endPaint() {
    const bool crowded = images_.size() > 2 * usedSinceEnd_ + kSpareImages;
    for (auto it = images_.begin(); it != images_.end();) {
        if (crowded && !it->second.used) {
            it = images_.erase(it);
            continue;
        }
        it->second.used = false;
        ++it;
    }
    usedSinceEnd_ = 0;
}

}  // namespace norv
