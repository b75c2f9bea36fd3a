/*
 * Picks each font family on its first use, preferring a named one over the system's own, and
 * builds fonts sized in pixels from them.
 */
#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace norv {
namespace {

bool installed(const QString& family) { return QFontDatabase::families().contains(family); }

// The list is in order of preference; the system font is used only when none of it is installed.
QString firstInstalled(std::initializer_list<const char*> families, QFontDatabase::SystemFont fallback) {
    for (const char* f : families)
        if (installed(f)) return f;
    return QFontDatabase::systemFont(fallback).family();
}

}  // namespace

QString uiFontFamily() {
    // Looked up once and then kept, so a font the application adds itself must be registered
    // before the first call.
    static const QString family = firstInstalled({"Figtree"}, QFontDatabase::GeneralFont);
    return family;
}

QString monoFontFamily() {
    static const QString family = firstInstalled({"JetBrains Mono"}, QFontDatabase::FixedFont);
    return family;
}

QString emojiFontFamily() {
    static const QString family = firstInstalled({"Noto Color Emoji"}, QFontDatabase::GeneralFont);
    return family;
}

QFont baseFont() {
    QFont f(uiFontFamily());
    f.setPixelSize(kBaseTextPx);
    return f;
}

QFont monoFont(int pixelSize) {
    QFont f(monoFontFamily());
    // Guides Qt to a fixed-pitch substitute if the family cannot be matched.
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixelSize);
    return f;
}

QFont emojiFont(int pixelSize) {
    QFont f(emojiFontFamily());
    f.setPixelSize(pixelSize);
    return f;
}

}  // namespace norv
