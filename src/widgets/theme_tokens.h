#pragma once
// The colour tokens of both themes, in one table. Every colour of the user
// interface is one of these (the waveform palette and the slice colours are
// their own).
#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace norv {

enum class Theme { Dark, Light };

enum class Token {
    Bg1, Bg2, Bg3, Bg4,
    Fg1, Fg2, Fg3, Fg4,
    Stroke1, Stroke2,
    Brand, BrandHover, BrandBg,
    Success, Warning, Danger,
};

struct TokenEntry {
    Token token;
    const char* name;   // CSS-style name, e.g. "--f-bg1"
    const char* dark;
    const char* light;
};

const std::array<TokenEntry, 16>& themeTokenTable();

QColor tokenColor(Theme theme, Token token);

// "dark" / "light", and back (anything else is not a theme).
QString themeName(Theme theme);
std::optional<Theme> themeFromName(const QString& name);

}  // namespace norv
