/*
 * Supplies the view's style rules and switches the property they select on.
 */
#include "multitempo/multitempo_style.h"

#include <QStyle>
#include <QWidget>

#include "widgets/theme.h"

namespace norv {

// The colours are read at the call, so the text keeps the theme of that moment.
QString multiTempoStyleSheet() {
    return QString(R"QSS(
QPushButton#multiTempoPlayBtn[look="running"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #16d99b, stop:1 %1);
  border-color: %1; color: #ffffff;
}
QPushButton#multiTempoRecBtn { padding-left: 27px; }
QPushButton#multiTempoRecBtn[look="recording"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ff5d5d, stop:1 %2);
  border-color: %2; color: #ffffff;
}
[role="multiTempoNote"] { font-size: 28px; font-weight: bold; }
)QSS")
        .arg(themeColor(Token::Success).name(), themeColor(Token::Danger).name());
}

// Qt does not match property selectors again when a property changes; unpolishing and polishing
// forces it. An empty look matches none of the rules above.
void setLook(QWidget* widget, const char* look) {
    widget->setProperty("look", look);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace norv
