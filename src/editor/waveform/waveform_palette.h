#pragma once
// The waveform's own colours, one set per theme.
#include <QColor>

#include "widgets/theme_tokens.h"

namespace norv {

struct WaveformPalette {
    QColor bg;
    QColor fillEdge;  // the fill's top and bottom
    QColor fillMid;   // the fill at the centre line
    QColor zeroLine;

    bool operator==(const WaveformPalette&) const = default;
};

WaveformPalette waveformPalette(Theme theme);
// The palette of the current theme.
WaveformPalette getWaveformPalette();

}  // namespace norv
