/*
 * Paints a fill and then its edge lines over it, looking the colours up at each paint. Since no
 * colour is stored, a theme change needs nothing but update().
 */
#include "widgets/theme_panel.h"

#include <QPainter>

#include "widgets/follow_changes.h"
#include "widgets/theme.h"

namespace norv {

ThemePanel::ThemePanel(Token fill, Qt::Edges lines, Token line) : fill_(fill), lines_(lines), line_(line) {
    followChanges(this, {Change::Theme}, [this](Change) { update(); });
}

void ThemePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(fill_));
    const QColor line = themeColor(line_);
    if (lines_ & Qt::TopEdge) painter.fillRect(QRect(0, 0, width(), 1), line);
    // The last row inside the panel: 39 for a height of 40.
    if (lines_ & Qt::BottomEdge) painter.fillRect(QRect(0, height() - 1, width(), 1), line);
    if (lines_ & Qt::LeftEdge) painter.fillRect(QRect(0, 0, 1, height()), line);
    if (lines_ & Qt::RightEdge) painter.fillRect(QRect(width() - 1, 0, 1, height()), line);
}

}  // namespace norv
