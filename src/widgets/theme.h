#pragma once
// The colour theme: read once at start from the persisted setting "theme"
// (absent means dark), applied to the whole application as a generated style
// sheet, and switched by the theme switch, which stores it at every change.
#include "widgets/theme_tokens.h"

namespace norv {

// Organisation and application name of the persisted settings.
inline constexpr const char* kSettingsOrganisation = "Norv";
inline constexpr const char* kSettingsApplication = "Norv";
inline constexpr const char* kThemeKey = "theme";

Theme currentTheme();
// The colour of a token in the current theme.
QColor themeColor(Token token);

// The stored theme; dark when the key is absent or holds anything else.
Theme loadSavedTheme();
void saveTheme(Theme theme);

// Makes `theme` current and restyles the application (fonts included).
void applyTheme(Theme theme);

// "🌙" in the dark theme and "☀️" in the light one: the theme switch's icon.
QString themeIcon(Theme theme);

}  // namespace norv
