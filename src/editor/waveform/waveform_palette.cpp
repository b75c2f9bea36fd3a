/*
 * Gives the colours the waveform is painted with, an opaque background and a translucent fill and
 * zero line, for a given theme or the current one.
 */
#include "editor/waveform/waveform_palette.h"

#include "widgets/theme.h"

namespace norv {
namespace {

QColor rgba(int r, int g, int b, double alpha) { return QColor::fromRgbF(r / 255.0, g / 255.0, b / 255.0, alpha); }

}  // namespace

WaveformPalette waveformPalette(Theme theme) {
    if (theme == Theme::Light)
        return {QColor("#eceef2"), rgba(30, 32, 46, 0.9), rgba(30, 32, 46, 0.5), rgba(30, 32, 46, 0.25)};
    return {QColor("#0b0e14"), rgba(240, 242, 255, 0.95), rgba(240, 242, 255, 0.55), rgba(226, 230, 255, 0.25)};
}

WaveformPalette getWaveformPalette() { return waveformPalette(currentTheme()); }

}  // namespace norv
