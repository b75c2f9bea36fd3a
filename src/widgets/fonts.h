#pragma once
// The type families of the interface: Figtree (or the system's UI font) for
// text, JetBrains Mono for numeric read-outs and waveform labels, and the
// colour emoji font for the emoji icon labels only (it also draws digits).
#include <QFont>
#include <QString>

namespace norv {

constexpr int kBaseTextPx = 14;

QString uiFontFamily();
QString monoFontFamily();
QString emojiFontFamily();

// The application's text font: uiFontFamily() at the base size.
QFont baseFont();
// JetBrains Mono (or any fixed-pitch font) at the given pixel size.
QFont monoFont(int pixelSize);
// A font that draws emoji in colour, e.g. for "☀️", which the text fonts
// would draw in monochrome.
QFont emojiFont(int pixelSize);

}  // namespace norv
