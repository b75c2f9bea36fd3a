#pragma once
// Paints the surface from the picture of the last redraw: the waveform body,
// then the buttons and the slices over it. What does not change between two
// redraws of an edge drag (the body, the lines of edges that stayed) is kept
// as images and copied, with the same pixels as painting it afresh.
#include <QRect>

#include "editor/waveform/slice_label_texts.h"
#include "editor/waveform/slice_line_images.h"
#include "editor/waveform/waveform_body.h"
#include "editor/waveform/waveform_picture.h"

class QPainter;

namespace norv {

class WaveformPainter {
public:
    // Paints the part of the picture inside `exposed` (surface pixels).
    void paint(QPainter& painter, const WaveformPicture& picture, const QRect& exposed);

    const WaveformBody& body() const { return body_; }
    const SliceLineImages& lines() const { return lines_; }

private:
    WaveformBody body_;
    SliceLineImages lines_;
    SliceLabelTexts labels_;
};

// The Play and Stop buttons, then every slice's band, lines and label, in
// list order, where they meet `exposed`; crowded slices' lines blended at
// once (crowded_lines.h), and no label over the last one written.
void drawSlices(QPainter& painter, const WaveformPicture& picture, const QRect& exposed, SliceLineImages& lines,
                SliceLabelTexts& labels);

}  // namespace norv
