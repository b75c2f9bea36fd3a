/*
 * Paints the waveform from a map of 64-pixel-wide tiles, building just those the exposed area
 * touches. A paint first drops what a new shape or palette has made stale, then draws the shown
 * tiles, then trims the map. A tile is built in two stages, the outline's coverage as alpha and
 * then the coloured image, made by masking a shared gradient strip with that coverage, so a
 * palette change repeats the second stage alone.
 */
#include "editor/waveform/waveform_body.h"

#include "editor/waveform/device_pixel_images.h"

#include <QPainter>

#include <algorithm>

namespace norv {

WaveformBody::Shape WaveformBody::shapeOf(const WaveformPicture& picture, double pixelRatio) {
    return {picture.cache, picture.peaks, picture.width, picture.height, picture.volume, pixelRatio};
}

void WaveformBody::paint(QPainter& painter, const WaveformPicture& picture, const QRect& exposed) {
    // This has to come before any tile is looked up: tile(), coverageOf() and gradientStrip() take
    // the pixel ratio from shape_, not from the painter.
    if (Shape shape = shapeOf(picture, devicePixelRatioOf(painter)); !(shape == shape_)) {
        shape_ = std::move(shape);
        tiles_.clear();
        gradientStrip_ = QImage();
    }
    if (picture.palette != palette_) {
        palette_ = picture.palette;
        for (auto& [index, kept] : tiles_) kept.coloured = QImage();
        gradientStrip_ = QImage();
    }
    const QRect shown = exposed.intersected(QRect(0, 0, picture.width, picture.height));
    if (shown.isEmpty()) return;
    // Columns 100 to 200 touch tiles 1 to 3, as 100 / 64 = 1 and 200 / 64 = 3. QRect::right() is
    // the last column inside, so no tile is added past the end.
    const int first = shown.left() / kTileWidth;
    const int last = shown.right() / kTileWidth;
    for (int index = first; index <= last; ++index) painter.drawImage(QPoint(index * kTileWidth, 0), tile(picture, index));
    dropFarTiles(first, last);
}

const QImage& WaveformBody::tile(const WaveformPicture& picture, int index) {
    Tile& kept = tiles_[index];
    if (!kept.coloured.isNull()) return kept.coloured;
    // The last tile may be narrower: at a picture width of 150, tile 2 starts at 128 and covers 22
    // columns.
    const QRect columns(index * kTileWidth, 0, std::min(kTileWidth, picture.width - index * kTileWidth), picture.height);
    if (kept.coverage.isNull()) kept.coverage = coverageOf(picture, columns);

    kept.coloured = imageForDevicePixels(columns.size(), shape_.pixelRatio);
    QPainter p(&kept.coloured);
    p.translate(-columns.left(), 0);
    p.setClipRect(columns);
    p.fillRect(columns, picture.palette.bg);
    // Without peaks the tile is plain background, with no zero line either.
    if (kept.coverage.isNull()) return kept.coloured;
    p.fillRect(QRect(0, picture.height / 2, picture.width, 1), picture.palette.zeroLine);
    // The gradient through the coverage blends as the outline's fill blends
    // its edge pixels: each colour scaled by the pixel's coverage.
    QImage fill = gradientStrip(picture).copy(QRect(QPoint(0, 0), kept.coverage.size()));
    QPainter masking(&fill);
    masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    masking.drawImage(0, 0, kept.coverage);
    // The painter must let go of the image before it is drawn as a source below.
    masking.end();
    p.drawImage(columns.topLeft(), fill);
    return kept.coloured;
}

QImage WaveformBody::coverageOf(const WaveformPicture& picture, const QRect& columns) {
    if (!picture.peaks || picture.peaks->empty()) return {};
    QImage coverage(columns.size() * shape_.pixelRatio, QImage::Format_Alpha8);
    coverage.setDevicePixelRatio(shape_.pixelRatio);
    coverage.fill(0);
    QPainter p(&coverage);
    p.translate(-columns.left(), 0);
    p.setClipRect(columns);
    p.setRenderHint(QPainter::Antialiasing, true);
    fillWaveformOutline(p, picture, columns, Qt::white);
    ++tilesRendered_;
    return coverage;
}

const QImage& WaveformBody::gradientStrip(const WaveformPicture& picture) {
    if (gradientStrip_.isNull()) {
        gradientStrip_ = imageForDevicePixels(QSize(kTileWidth, picture.height), shape_.pixelRatio);
        QPainter p(&gradientStrip_);
        // Source mode stores the gradient's partial alpha as it is instead of blending it with the
        // image's content.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, kTileWidth, picture.height), waveformFillGradient(picture));
    }
    return gradientStrip_;
}

void WaveformBody::dropFarTiles(int firstShown, int lastShown) {
    // Runs after drawing, so even a shown tile may go. With tiles 0 to 96 kept and 10 to 20 shown,
    // the distances are 10 and 76, and tile 96 goes.
    while (tiles_.size() > kMaxTiles) {
        // The farther end of the kept ranges, measured from the shown ones.
        const int low = tiles_.begin()->first;
        const int high = tiles_.rbegin()->first;
        if (firstShown - low >= high - lastShown)
            tiles_.erase(tiles_.begin());
        else
            tiles_.erase(std::prev(tiles_.end()));
    }
}

}  // namespace norv
