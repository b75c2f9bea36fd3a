#pragma once
// The slices' labels laid out once and kept: laying a label out again at
// every paint costs more than drawing its glyphs.
#include <QHash>
#include <QStaticText>

#include "editor/waveform/waveform_picture.h"

class QPainter;

namespace norv {

class SliceLabelTexts {
public:
    // Draws the marker's label as drawSliceLabel does, where it meets `exposed`.
    void draw(QPainter& painter, const WaveformMarker& marker, const QRect& exposed);
    // The box of the label's text on the surface.
    QRectF bounds(const WaveformMarker& marker);

private:
    const QStaticText& text(const QString& label);

    QHash<QString, QStaticText> texts_;
};

}  // namespace norv
