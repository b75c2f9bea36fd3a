#include <QBoxLayout>

#include "app/view_builders.h"
#include "input/onscreen_keyboard.h"
#include "widgets/theme_panel.h"

namespace norv {

namespace {
constexpr int kMargin = 10;
constexpr int kCompactMargin = 4;
}  // namespace

// The footer paints itself, --f-bg2 under a line of --f-stroke1: a theme
// switch restyles nothing in it (the keys draw their own borders).
QWidget* buildFooter() {
    auto* footer = new ThemePanel(Token::Bg2, Qt::TopEdge);
    footer->setObjectName("footer");
    auto* layout = new QVBoxLayout(footer);
    layout->setSpacing(0);
    layout->setContentsMargins(16, kMargin, 16, kMargin);
    layout->addWidget(new OnscreenKeyboard, 0, Qt::AlignHCenter);
    return footer;
}

void setFooterCompact(QWidget* footer, bool compact) {
    const int margin = compact ? kCompactMargin : kMargin;
    footer->layout()->setContentsMargins(16, margin, 16, margin);
}

}  // namespace norv
