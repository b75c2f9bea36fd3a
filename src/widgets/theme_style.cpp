/*
 * Turns a theme's tokens into the two things Qt is styled with: a style sheet, made by replacing
 * the var(...) references of one template, and a palette, made by giving tokens to colour roles.
 * Both take their colours from tokenColor, so an edit in the token table reaches both. They
 * overlap on purpose in what they colour: the palette serves widgets and window backgrounds that
 * no sheet reaches. A control's colours should therefore be changed in the template and in
 * buildPalette together.
 */
#include "widgets/theme_style.h"

#include "widgets/fonts.h"

namespace norv {
namespace {

// Written with var(--token) references, which buildStyleSheet replaces with
// the token's colour in the chosen theme.
constexpr const char* kStyleTemplate = R"QSS(
[role="viewBackground"] { background: var(--f-bg1); }
QWidget { color: var(--f-fg1); }

[role="header"] {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0,
      stop:0 var(--header-tint), stop:0.4 var(--f-bg1), stop:1 var(--f-bg1));
  border-bottom: 1px solid var(--f-stroke2);
}
QPushButton[role="appTitle"] {
  background: transparent; border: none; padding: 0; color: var(--f-fg1);
  font-size: 18px; font-weight: bold;
}
QPushButton[role="appTitle"]:hover { color: var(--f-brand-h); }
[role="versionLabel"] { color: var(--faint-fg1); font-size: 9px; padding-top: 12px; }
#sliceCount { font-size: 13px; }

[role="tabBar"] { background: var(--f-bg1); border-bottom: 1px solid var(--f-stroke2); }
QPushButton[role="tab"] {
  background: transparent; border: none; border-radius: 0;
  border-bottom: 2px solid transparent; color: var(--f-fg3); padding: 0 12px;
}
QPushButton[role="tab"]:hover { color: var(--f-fg1); background: transparent; }
QPushButton[role="tab"]:checked {
  color: var(--f-fg1); font-weight: bold; border-bottom: 2px solid var(--f-brand);
}

[role="sideColumn"], [role="toolbar"] { background: var(--f-bg2); }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }
QScrollArea#leftColumn { border-right: 1px solid var(--f-stroke1); }
QScrollArea#rightColumn { border-left: 1px solid var(--f-stroke1); }
[role="toolbar"] { border-bottom: 1px solid var(--f-stroke1); }

[role="sectionTitle"] { color: var(--f-fg3); font-size: 11px; font-weight: bold; }
[role="caption"] { color: var(--f-fg3); }
[role="statusText"] { color: var(--f-fg3); font-size: 12px; }
[role="hint"] { color: var(--f-fg4); font-size: 12px; }
[role="value"] { color: var(--f-fg1); }
[role="numericValue"] { color: var(--f-fg1); font-family: "var(--mono)"; font-size: 12px; }
[role="readout"] { color: var(--f-brand); font-family: "var(--mono)"; font-size: 12px; }
[role="pendingScene"] { color: var(--f-warning); font-family: "var(--mono)"; font-weight: bold; }
[role="box"] { background: var(--f-bg3); border: 1px solid var(--f-stroke1); border-radius: 6px; }
[role="statusDot"] { background: var(--f-fg4); border-radius: 4px; }

QFrame[role="sliceEntry"] { background: var(--f-bg3); border: 1px solid var(--f-stroke1); border-radius: 8px; }
QFrame[role="sliceEntry"]:hover, QFrame[role="sliceEntry"][look="highlighted"] {
  background: var(--f-bg4); border-color: var(--f-brand);
}
QFrame[role="sliceEntry"][look="editing"] { background: #1a6366f1; border-color: var(--f-brand); }
[role="sliceName"] { font-weight: bold; font-size: 13px; }
[role="sliceBadge"] {
  background: var(--f-bg4); color: var(--f-fg2); border: 1px solid var(--f-stroke1); border-radius: 4px;
  padding: 1px 6px; font-family: "var(--mono)"; font-size: 11px;
}
[role="sliceCaption"] { color: var(--f-fg3); font-size: 11px; }
[role="sliceReadout"] { color: var(--f-brand); font-family: "var(--mono)"; font-size: 11px; }
QPushButton[role="slicePlay"] { background: #3300ff88; border-color: var(--f-brand); color: var(--f-brand); }
QPushButton[role="sliceStop"] { background: #33ff3366; border-color: var(--f-danger); color: var(--f-danger); }
QPushButton[role="slicePlay"], QPushButton[role="sliceStop"] { padding: 4px 8px; font-size: 12px; font-weight: bold; }

QScrollArea#waveformArea { background: var(--f-bg3); border: 1px solid var(--f-stroke1); border-radius: 6px; }
QScrollArea#waveformArea[dropTarget="true"] { border: 2px dashed var(--f-brand); }
[role="waveform"] { background: var(--f-bg3); }
[role="pedalSlot"] { background: var(--f-bg3); border-radius: 10px; }

QPushButton {
  background: var(--f-bg2); color: var(--f-fg2); border: 1px solid var(--f-stroke1);
  border-radius: 4px; padding: 6px 12px;
}
QPushButton:hover { border-color: var(--f-fg4); color: var(--f-fg1); }
QPushButton:pressed { background: var(--f-bg4); }
QPushButton:disabled { color: var(--f-fg4); }
QPushButton[role="primary"], QPushButton[role="segment"]:checked {
  background: var(--f-brand); border-color: var(--f-brand); color: #ffffff;
}
QPushButton[role="primary"]:hover { background: var(--f-brand-h); border-color: var(--f-brand-h); }
QPushButton[role="danger"], QPushButton[role="transportStop"] {
  color: var(--f-danger);
}
QPushButton[role="danger"]:hover, QPushButton[role="transportStop"]:hover { border-color: var(--f-danger); }
QPushButton[role="record"] { color: #ff3366; border-color: #ff3366; }
QPushButton[role="record"][recording="true"] {
  background: var(--f-danger); border-color: var(--f-danger); color: #ffffff;
}
QPushButton[role="transport"], QPushButton[role="transportStop"] { min-width: 20px; }
[role="sideColumn"] QPushButton { padding: 6px 4px; font-size: 12px; }
[role="sideColumn"] [role="caption"], [role="sideColumn"] [role="value"] { font-size: 12px; }
QPushButton[role="roundIcon"] {
  border-radius: 16px; padding: 0; font-family: "var(--emoji)"; font-size: 15px;
}

QSlider::groove:horizontal { height: 4px; background: var(--f-stroke1); border-radius: 2px; }
QSlider::sub-page:horizontal { background: var(--f-brand); border-radius: 2px; }
QSlider::handle:horizontal {
  width: 14px; height: 14px; margin: -5px 0; border-radius: 7px; background: var(--f-brand);
}
QSlider::handle:horizontal:hover { background: var(--f-brand-h); }

QComboBox, QSpinBox, QDoubleSpinBox {
  background: var(--f-bg3); color: var(--f-fg1); border: 1px solid var(--f-stroke1);
  border-radius: 4px; padding: 4px 8px;
}
QComboBox { font-size: 12px; padding: 4px 6px; }
QSpinBox, QDoubleSpinBox { color: var(--f-brand); }
QComboBox:hover, QSpinBox:hover, QDoubleSpinBox:hover { border-color: var(--f-fg4); }
QComboBox:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled { color: var(--f-fg4); }
QComboBox::drop-down { border: none; width: 18px; }
[role="sideColumn"] QComboBox { padding-right: 0; }
[role="sideColumn"] QComboBox::drop-down { width: 14px; }
QComboBox QAbstractItemView {
  background: var(--f-bg2); color: var(--f-fg1); border: 1px solid var(--f-stroke1);
  selection-background-color: var(--f-bg4); selection-color: var(--f-fg1);
}

QCheckBox { color: var(--f-fg2); font-size: 12px; spacing: 6px; }
QCheckBox::indicator {
  width: 14px; height: 14px; border: 1px solid var(--f-stroke1); border-radius: 3px; background: var(--f-bg3);
}
QCheckBox::indicator:hover { border-color: var(--f-fg4); }
QCheckBox::indicator:checked { background: var(--f-brand); border-color: var(--f-brand); }
QCheckBox:focus { color: var(--f-fg1); }
QCheckBox::indicator:focus { border: 2px solid var(--f-brand); }

QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle { background: var(--f-stroke1); border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: var(--f-fg4); }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QToolTip { background: var(--f-bg3); color: var(--f-fg1); border: 1px solid var(--f-stroke1); padding: 4px; }
QMessageBox, QDialog { background: var(--f-bg2); }

[role="modalBox"] { background: var(--f-bg2); border: 1px solid var(--f-stroke1); border-radius: 8px; }
[role="modalBox"] QPushButton[role="primary"] { background: var(--f-brand); padding: 8px; }
[role="modalTitle"] { color: var(--f-brand); font-size: 28px; font-weight: bold; }
)QSS";

// Qt's style sheets read eight hex digits as #aarrggbb, alpha first, unlike CSS on the web. White
// at half opacity comes out as #80ffffff, while an opaque colour keeps the short #rrggbb form.
QString css(const QColor& c) { return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb); }

// The header's tint: the brand background at half its opacity over --f-bg1.
QColor headerTint(Theme theme) {
    // The blend is worked out here, so the sheet gets one opaque colour and the gradient in the
    // header does not depend on what is drawn beneath it.
    QColor tint = tokenColor(theme, Token::BrandBg);
    QColor base = tokenColor(theme, Token::Bg1);
    // The token's own alpha counts too. In the dark theme it is 0.14, so a is 0.07; in the light
    // theme the token is opaque and a is 0.5.
    double a = tint.alphaF() * 0.5;
    // Each channel moves from the base towards the tint by the share a. Dark red goes from 20 to
    // 20 + (99 - 20) * 0.07, about 25.5; light red goes from 255 to 255 + (238 - 255) * 0.5, about
    // 246.5. With no alpha passed, fromRgbF makes the result opaque.
    return QColor::fromRgbF(base.redF() + (tint.redF() - base.redF()) * a,
                            base.greenF() + (tint.greenF() - base.greenF()) * a,
                            base.blueF() + (tint.blueF() - base.blueF()) * a);
}

// Works on its own copy of the colour, and replaces the alpha it had instead of multiplying it.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

}  // namespace

// Fills in the template by plain text replacement. A reference that matches neither a table entry
// nor one of the extra names below stays in the sheet as it is, where Qt cannot read it as a
// colour: a new name in the template needs a table entry or a replacement here.
QString buildStyleSheet(Theme theme) {
    QString sheet = QString::fromUtf8(kStyleTemplate);
    // The closing bracket is part of the text searched for, so var(--f-brand) does not match
    // inside var(--f-brand-h) and the order of the table does not matter. An entry the template
    // does not use, such as --f-success, replaces nothing.
    for (const TokenEntry& e : themeTokenTable())
        sheet.replace(QString("var(%1)").arg(e.name), css(tokenColor(theme, e.token)));
    // The names from here on are not in the token table: two colours derived from tokens, then two
    // font families.
    sheet.replace("var(--header-tint)", css(headerTint(theme)));
    sheet.replace("var(--faint-fg1)", css(withAlpha(tokenColor(theme, Token::Fg1), 0.5)));
    // The template already has quotes around both family references, so each must be replaced by a
    // bare family name; a quoted one or a list of several would break the declaration.
    sheet.replace("var(--mono)", monoFontFamily());
    sheet.replace("var(--emoji)", emojiFontFamily());
    return sheet;
}

// Gives the theme's colours to Qt's palette roles. Roles not set here, such as Link, stay as the
// default constructor leaves them.
QPalette buildPalette(Theme theme) {
    auto c = [theme](Token t) { return tokenColor(theme, t); };
    QPalette p;
    // Seen where a window has no sheet of its own, as in one divided into theme regions. A dialog
    // that takes the sheet gets --f-bg2 from its QDialog rule instead.
    p.setColor(QPalette::Window, c(Token::Bg1));
    p.setColor(QPalette::WindowText, c(Token::Fg1));
    // The same background as the sheet gives combo and spin boxes.
    p.setColor(QPalette::Base, c(Token::Bg3));
    p.setColor(QPalette::AlternateBase, c(Token::Bg2));
    p.setColor(QPalette::Text, c(Token::Fg1));
    // Button and ButtonText match the plain QPushButton rule of the sheet, --f-bg2 under --f-fg2.
    p.setColor(QPalette::Button, c(Token::Bg2));
    p.setColor(QPalette::ButtonText, c(Token::Fg2));
    p.setColor(QPalette::PlaceholderText, c(Token::Fg4));
    // The list of a combo box differs where the sheet reaches it: its selection is --f-bg4 with
    // --f-fg1 text.
    p.setColor(QPalette::Highlight, c(Token::Brand));
    // Fixed white works in both themes because Brand is the same colour in both; the sheet also
    // writes white on it.
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    // The same pair as in the sheet's QToolTip rule.
    p.setColor(QPalette::ToolTipBase, c(Token::Bg3));
    p.setColor(QPalette::ToolTipText, c(Token::Fg1));
    // Qt's styles draw frames and bevels with these three roles. Their names do not give their
    // order of brightness here: in the dark theme Light is #333333 and Mid is the brighter
    // #404040.
    p.setColor(QPalette::Mid, c(Token::Stroke1));
    p.setColor(QPalette::Dark, c(Token::Stroke2));
    p.setColor(QPalette::Light, c(Token::Bg4));
    // These must follow the calls above: setColor without a group writes the role for the active,
    // inactive and disabled groups alike, and would overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, c(Token::Fg4));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c(Token::Fg4));
    p.setColor(QPalette::Disabled, QPalette::WindowText, c(Token::Fg4));
    return p;
}

}  // namespace norv
