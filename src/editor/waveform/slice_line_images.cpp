/*
 * Draws edge lines by copying cached images: a full-height one while the pixel budget lasts,
 * otherwise a single row stretched. row() leaves its key in lastKey_ and wholeLine() finds the
 * entry by it, so the two must run back to back for the same line. Entries used are marked as
 * painting goes on, and endPaint() relies on those marks to decide what to drop.
 */
#include "editor/waveform/slice_line_images.h"

#include <QPainter>

#include <cmath>
#include <cstring>

#include "editor/waveform/device_pixel_images.h"

namespace norv {

namespace {
// Images kept beyond twice the number one paint used.
constexpr std::size_t kSpareImages = 64;
}  // namespace

QRect SliceLineImages::lineArea(const WaveformMarker& marker, double x, int height) {
    const double halfWidth = marker.lineWidth / 2;
    const int left = static_cast<int>(std::floor(x - halfWidth)) - 1;
    const int right = static_cast<int>(std::floor(x + halfWidth)) + 1;
    return QRect(left, 0, right - left + 1, height);
}

const QImage& SliceLineImages::row(const WaveformMarker& marker, double x, double pixelRatio) {
    const QRect area = lineArea(marker, x, 1);
    // Only the offset within the area enters the key, so lines at 10.5 and 40.5 share an image,
    // both having offset 2.5.
    lastKey_ = Key{marker.color.rgba64(), marker.lineWidth, x - area.left(), pixelRatio};
    Entry& entry = images_[lastKey_];
    if (entry.image.isNull()) {
        // The image is the top row of a line reaching past it.
        entry.image = imageForDevicePixels(area.size(), pixelRatio);
        entry.image.fill(Qt::transparent);
        QPainter p(&entry.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.translate(-area.left(), 0);
        drawSliceLine(p, marker, x, 2);
    }
    // Counts each entry once between two endPaint() calls, however many lines share it.
    if (!entry.used) ++usedSinceEnd_;
    entry.used = true;
    return entry.image;
}

void SliceLineImages::draw(QPainter& painter, const WaveformMarker& marker, double x, int height,
                           const QRect& exposed) {
    const QRect area = lineArea(marker, x, height);
    if (!area.intersects(exposed)) return;
    const double pixelRatio = devicePixelRatioOf(painter);
    const QImage& top = row(marker, x, pixelRatio);
    if (QImage* whole = wholeLine(top, height, pixelRatio)) {
        painter.drawImage(area.topLeft(), *whole);  // a plain copy blends fastest
        return;
    }
    // Stretched without smoothing: the row repeats, pixel for pixel.
    painter.drawImage(QRectF(area), top);
}

QImage* SliceLineImages::wholeLine(const QImage& top, int height, double pixelRatio) {
    Entry& entry = images_.at(lastKey_);
    // A null image has height 0, so first use falls through, as does a changed height.
    if (entry.whole.height() == static_cast<int>(height * pixelRatio)) return &entry.whole;
    const auto pixels = static_cast<std::size_t>(top.width()) * static_cast<std::size_t>(height * pixelRatio);
    if (!entry.whole.isNull()) wholePixels_ -= static_cast<std::size_t>(entry.whole.width()) * entry.whole.height();
    entry.whole = QImage();
    // Null makes draw() stretch the row instead. At 5 × 1000 pixels a line, 209 lines fit.
    if (wholePixels_ + pixels > kMostWholePixels) return nullptr;
    entry.whole = imageForDevicePixels(QSize(top.width() / pixelRatio, height), pixelRatio);
    const auto bytes = static_cast<std::size_t>(top.bytesPerLine());
    for (int y = 0; y < entry.whole.height(); ++y) std::memcpy(entry.whole.scanLine(y), top.constScanLine(0), bytes);
    wholePixels_ += pixels;
    return &entry.whole;
}

void SliceLineImages::endPaint() {
    // If 10 images were used, unused ones go only once more than 84 are held.
    const bool crowded = images_.size() > 2 * usedSinceEnd_ + kSpareImages;
    for (auto it = images_.begin(); it != images_.end();) {
        if (crowded && !it->second.used) {
            wholePixels_ -= static_cast<std::size_t>(it->second.whole.width()) * it->second.whole.height();
            it = images_.erase(it);
            continue;
        }
        // Cleared on the entries that stay, so the next paint marks afresh.
        it->second.used = false;
        ++it;
    }
    usedSinceEnd_ = 0;
}

}  // namespace norv
