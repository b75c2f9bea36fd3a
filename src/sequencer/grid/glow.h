#pragma once
// Soft glows around and inside a rounded box, like a blurred shadow without
// offset: a colour at its alpha at the box's edge fading out over `blur`
// pixels. Each glow is blurred once and kept as an image per size and colour.
#include <QColor>
#include <QRect>

class QPainter;

namespace norv {

void paintOuterGlow(QPainter& painter, const QRect& box, int cornerRadius, const QColor& color, int blur);
void paintInnerGlow(QPainter& painter, const QRect& box, int cornerRadius, const QColor& color, int blur);

}  // namespace norv
