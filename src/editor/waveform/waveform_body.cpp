#include "editor/waveform/waveform_body.h"

#include "editor/waveform/device_pixel_images.h"

#include <QPainter>

#include <algorithm>

namespace norv {

WaveformBody::Key WaveformBody::keyOf(const WaveformPicture& picture, double pixelRatio) {
    return {picture.cache, picture.peaks, picture.width, picture.height, picture.volume, picture.palette, pixelRatio};
}

void WaveformBody::paint(QPainter& painter, const WaveformPicture& picture, const QRect& exposed) {
    if (Key key = keyOf(picture, devicePixelRatioOf(painter)); !(key == key_)) {
        key_ = std::move(key);
        tiles_.clear();
    }
    const QRect shown = exposed.intersected(QRect(0, 0, picture.width, picture.height));
    if (shown.isEmpty()) return;
    const int first = shown.left() / kTileWidth;
    const int last = shown.right() / kTileWidth;
    for (int index = first; index <= last; ++index) painter.drawImage(QPoint(index * kTileWidth, 0), tile(picture, index));
    dropFarTiles(first, last);
}

const QImage& WaveformBody::tile(const WaveformPicture& picture, int index) {
    QImage& image = tiles_[index];
    if (!image.isNull()) return image;
    const QRect columns(index * kTileWidth, 0, std::min(kTileWidth, picture.width - index * kTileWidth), picture.height);
    image = imageForDevicePixels(columns.size(), key_.pixelRatio);
    QPainter p(&image);
    p.translate(-columns.left(), 0);
    p.setClipRect(columns);
    p.fillRect(columns, picture.palette.bg);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderWaveformFromCache(p, picture, columns);
    ++tilesRendered_;
    return image;
}

void WaveformBody::dropFarTiles(int firstShown, int lastShown) {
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
