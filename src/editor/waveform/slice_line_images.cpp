#include "editor/waveform/slice_line_images.h"

#include <QPainter>

#include <cmath>

#include "editor/waveform/device_pixel_images.h"

namespace norv {

namespace {
// Images kept beyond twice the number one paint used.
constexpr std::size_t kSpareImages = 64;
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
    Entry& entry = images_[Key{marker.color.rgba64(), marker.lineWidth, x - left, pixelRatio}];
    if (entry.image.isNull()) {
        // The line's top row: the image is one row high.
        entry.image = imageForDevicePixels(QSize(area.width(), 1), pixelRatio);
        entry.image.fill(Qt::transparent);
        QPainter p(&entry.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(-left, 0);
        drawSliceLine(p, marker, x, height);
    }
    if (!entry.used) ++usedSinceEnd_;
    entry.used = true;
    // Stretched without smoothing: the row repeats, pixel for pixel.
    painter.drawImage(QRectF(area), entry.image);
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
