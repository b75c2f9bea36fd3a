/*
 * Holds each token's dark and light colour as text and parses it anew at every tokenColor call. It
 * also turns a theme into its stored name and back.
 */
#include "widgets/theme_tokens.h"

#include <QRegularExpression>

namespace norv {
namespace {

// The rows must stand in the order of the Token enum, since tokenColor finds a row by position and
// does not check its first field.
constexpr std::array<TokenEntry, 16> kTokens{{
    {Token::Bg1, "--f-bg1", "#141414", "#ffffff"},
    {Token::Bg2, "--f-bg2", "#1f1f1f", "#f5f5f5"},
    {Token::Bg3, "--f-bg3", "#292929", "#ebebeb"},
    {Token::Bg4, "--f-bg4", "#333333", "#e0e0e0"},
    {Token::Fg1, "--f-fg1", "#ffffff", "#242424"},
    {Token::Fg2, "--f-fg2", "#d6d6d6", "#424242"},
    {Token::Fg3, "--f-fg3", "#adadad", "#616161"},
    {Token::Fg4, "--f-fg4", "#707070", "#898989"},
    {Token::Stroke1, "--f-stroke1", "#404040", "#d1d1d1"},
    {Token::Stroke2, "--f-stroke2", "#2e2e2e", "#e0e0e0"},
    {Token::Brand, "--f-brand", "#6366f1", "#6366f1"},
    {Token::BrandHover, "--f-brand-h", "#818cf8", "#818cf8"},
    {Token::BrandBg, "--f-brand-bg", "rgba(99,102,241,.14)", "#eef0fd"},
    {Token::Success, "--f-success", "#54b054", "#107c10"},
    {Token::Warning, "--f-warning", "#ffc83d", "#ca5010"},
    {Token::Danger, "--f-danger", "#f1707b", "#c50f1f"},
}};

// "#rrggbb" or "rgba(r,g,b,a)" with a fractional alpha.
QColor parseColor(const char* text) {
    // QColor's own parser does not know the rgba(...) form, hence the pattern; being static, it is
    // compiled once.
    static const QRegularExpression rgba(
        R"(^rgba\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*([\d.]+)\s*\)$)");
    auto m = rgba.match(QString::fromLatin1(text));
    if (!m.hasMatch()) return QColor(QString::fromLatin1(text));
    QColor c(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    c.setAlphaF(m.captured(4).toFloat());
    return c;
}

}  // namespace

const std::array<TokenEntry, 16>& themeTokenTable() { return kTokens; }

QColor tokenColor(Theme theme, Token token) {
    // Token::Brand, the eleventh enumerator, has the value 10 and so picks row 10.
    const TokenEntry& e = kTokens[static_cast<size_t>(token)];
    return parseColor(theme == Theme::Dark ? e.dark : e.light);
}

QString themeName(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

// The match is exact, case included: "Dark" gives nullopt.
std::optional<Theme> themeFromName(const QString& name) {
    if (name == "dark") return Theme::Dark;
    if (name == "light") return Theme::Light;
    return std::nullopt;
}

}  // namespace norv
