/*
 * Paints a blurred glow around or inside a rounded box. paintGlow looks up a finished image by its
 * parameters; on a miss, makeGlow draws the box as a coverage mask, blurs it three times in each
 * direction, which comes close to a Gaussian, and tints the result. The images stay in one static
 * map shared by both kinds of glow, which has no lock, so painting belongs on a single thread.
 */
#include "sequencer/grid/glow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace norv {
namespace {

// One pass of a box blur of half-width `r` along rows (`stride` 1) or columns.
void boxBlur(std::vector<float>& a, int width, int height, int r, bool alongRows) {
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    std::vector<float> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& { return alongRows ? a[l * width + i] : a[i * width + l]; };
        // Works from a copy, since the averages overwrite the pixels that later windows still
        // need.
        for (int i = 0; i < length; ++i) line[i] = at(i);
        float sum = 0;
        // The window around item 0. Items outside the line count as zero while the divisor stays
        // the full width, so values fade towards the image's edges.
        for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / static_cast<float>(2 * r + 1);
            const int in = i + r + 1;
            const int out = i - r;
            sum += (in < length ? line[in] : 0) - (out >= 0 ? line[out] : 0);
        }
    }
}

// A glow image for a box of `size`, with `blur` pixels of margin on every side.
QImage makeGlow(QSize size, int cornerRadius, const QColor& color, int blur, bool inner) {
    const int width = size.width() + 2 * blur;
    const int height = size.height() + 2 * blur;
    QImage mask(width, height, QImage::Format_Alpha8);
    // For an inner glow the mask is inverted: opaque outside with a hole for the box, so that the
    // blur bleeds inwards.
    mask.fill(inner ? 255 : 0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Source mode replaces the pixels; with normal blending the transparent brush of the inner
        // case would cut no hole.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setBrush(QColor(0, 0, 0, inner ? 0 : 255));
        p.drawRoundedRect(QRect(QPoint(blur, blur), size), cornerRadius, cornerRadius);
    }
    std::vector<float> alpha(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) alpha[y * width + x] = mask.constScanLine(y)[x] / 255.0f;
    // A half-width of 0 would average each pixel with itself alone and leave the edge sharp.
    const int r = std::max(1, blur / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, width, height, r, true);
        boxBlur(alpha, width, height, r, false);
    }

    QImage glow(width, height, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    QColor c = color;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The running sums can drift slightly past 0 or 1, hence the clamp before scaling by
            // the colour's own alpha.
            c.setAlphaF(std::clamp(alpha[y * width + x], 0.0f, 1.0f) * color.alphaF());
            line[x] = qPremultiply(c.rgba());
        }
    }
    if (inner) {
        // Only what lies inside the box shows.
        QImage clipped(width, height, QImage::Format_ARGB32_Premultiplied);
        clipped.fill(Qt::transparent);
        QPainter p(&clipped);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(QPoint(blur, blur), size), cornerRadius, cornerRadius);
        p.setClipPath(box);
        p.drawImage(0, 0, glow);
        return clipped;
    }
    return glow;
}

void paintGlow(QPainter& painter, const QRect& box, int cornerRadius, const QColor& color, int blur, bool inner) {
    using Key = std::tuple<int, int, int, QRgb, int, bool>;
    static std::map<Key, QImage> kept;
    // Position is left out, so boxes of equal size share an image; the colour includes its alpha,
    // so the same hue at 0.4 and 0.8 is kept twice.
    const Key key{box.width(), box.height(), cornerRadius, color.rgba(), blur, inner};
    auto image = kept.find(key);
    if (image == kept.end())
        image = kept.emplace(key, makeGlow(box.size(), cornerRadius, color, blur, inner)).first;
    painter.drawImage(box.topLeft() - QPoint(blur, blur), image->second);
}

}  // namespace

void paintOuterGlow(QPainter& painter, const QRect& box, int cornerRadius, const QColor& color, int blur) {
    paintGlow(painter, box, cornerRadius, color, blur, false);
}

void paintInnerGlow(QPainter& painter, const QRect& box, int cornerRadius, const QColor& color, int blur) {
    paintGlow(painter, box, cornerRadius, color, blur, true);
}

}  // namespace norv
