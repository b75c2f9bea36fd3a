#pragma once
// How a slice is marked on the waveform: its colour, label and line style.
#include <QColor>
#include <QString>

#include "model/state.h"

namespace norv {

// "<position> <key>", with nothing after the space past the 19th slice.
QString sliceMarkerLabel(int position);

// Alpha of the highlighted slice's band and of an ordinary slice's lines.
constexpr int kHighlightBandAlpha = 0x30;
constexpr int kOrdinaryMarkerAlpha = 0x80;

struct SliceMarkerStyle {
    QColor color;      // the slice colour, at alpha 0x80 for an ordinary slice
    double lineWidth;  // 3 for the editing slice, else 2
    bool band;         // the highlighted slice: a full-height band at alpha 0x30
};

// Style of the slice at a position: editing, else highlighted, else ordinary.
SliceMarkerStyle sliceMarkerStyle(const State& s, int position);

}  // namespace norv
