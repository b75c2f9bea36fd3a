#pragma once
// Images kept to be copied onto a device: made at the device's pixel density,
// so a copy on a high-density screen is as sharp as painting there directly.
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace norv {

inline double devicePixelRatioOf(const QPainter& painter) {
    return painter.device() ? painter.device()->devicePixelRatio() : 1.0;
}

// An image covering `logicalSize` at `pixelRatio` device pixels per unit;
// a painter on it works in logical units.
inline QImage imageForDevicePixels(QSize logicalSize, double pixelRatio) {
    QImage image(logicalSize * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

}  // namespace norv
