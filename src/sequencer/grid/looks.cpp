/*
 * Fills one QPushButton style template with theme colours chosen by the state of the button. The
 * colours are read at the moment of the call, so the strings must be built again after a theme
 * change.
 */
#include "sequencer/grid/looks.h"

#include "widgets/theme.h"

namespace norv {
namespace {

QString hex(Token token) { return themeColor(token).name(); }

QString boxLook(const QString& background, const QString& border, const QString& text) {
    return QString("QPushButton { background: %1; border: 1px solid %2; color: %3; }").arg(background, border, text);
}

}  // namespace

QString runningPlayLook() {
    const QString success = hex(Token::Success);
    return boxLook(QString("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #16d99b, stop:1 %1)").arg(success),
                   success, "#ffffff");
}

QString sceneChainLook(bool running) {
    if (running) return boxLook(hex(Token::Brand), hex(Token::Brand), "#ffffff");
    return boxLook(hex(Token::Bg3), hex(Token::Stroke1), hex(Token::Fg3));
}

QString sceneButtonLook(SceneLook look) {
    QString box;
    switch (look) {
    case SceneLook::Current: box = boxLook(hex(Token::Warning), hex(Token::Warning), "#000000"); break;
    // A queued scene gets the same box as a filled one.
    case SceneLook::Pending:
    case SceneLook::Filled: box = boxLook(hex(Token::Brand), hex(Token::Brand), "#ffffff"); break;
    case SceneLook::Empty: box = boxLook(hex(Token::Bg3), hex(Token::Stroke1), hex(Token::Fg3)); break;
    }
    // A second rule for the same selector adds to the first, so the box's colours stay in force.
    return box + " QPushButton { padding: 0; font-size: 13px; font-weight: bold; }";
}

}  // namespace norv
