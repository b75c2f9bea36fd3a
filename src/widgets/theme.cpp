/*
 * Keeps the current theme in one variable, which themeColor reads and applyTheme sets. Saving and
 * applying are separate: neither does the other's part, so a lasting switch calls both.
 */
#include "widgets/theme.h"

#include "widgets/fonts.h"
#include "widgets/theme_restyle.h"
#include "widgets/theme_style.h"

#include <QApplication>
#include <QSettings>

namespace norv {
namespace {

Theme activeTheme = Theme::Dark;

QSettings settings() { return QSettings(kSettingsOrganisation, kSettingsApplication); }

}  // namespace

Theme currentTheme() { return activeTheme; }

QColor themeColor(Token token) { return tokenColor(activeTheme, token); }

Theme loadSavedTheme() {
    return themeFromName(settings().value(kThemeKey).toString()).value_or(Theme::Dark);
}

void saveTheme(Theme theme) {
    QSettings s = settings();
    s.setValue(kThemeKey, themeName(theme));
    s.sync();
}

void applyTheme(Theme theme) {
    // Set first, so that whatever the calls below cause to repaint already reads the new theme's
    // colours.
    activeTheme = theme;
    QApplication::setFont(baseFont());
    QApplication::setPalette(buildPalette(theme));
    restyle(buildStyleSheet(theme));
}

QString themeIcon(Theme theme) {
    return theme == Theme::Dark ? QStringLiteral("🌙") : QStringLiteral("☀️");
}


}  // namespace norv
