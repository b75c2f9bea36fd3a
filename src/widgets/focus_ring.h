#pragma once
// The ring a drawn control paints around itself while it has the keyboard
// focus: 1.5 px in the brand colour.
#include <QRectF>

class QPainter;

namespace norv {

enum class FocusRingShape { Round, Rounded };

// Strokes `bounds` (an ellipse, or a rectangle with 3 px corners); the
// painter's pen and brush are restored afterwards.
void drawFocusRing(QPainter& painter, const QRectF& bounds, FocusRingShape shape);

}  // namespace norv
