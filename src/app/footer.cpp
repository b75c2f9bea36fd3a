#include <QBoxLayout>
#include <QPainter>
#include <QWidget>

#include "app/view_builders.h"
#include "input/onscreen_keyboard.h"
#include "widgets/follow_changes.h"
#include "widgets/theme.h"

namespace norv {

namespace {
constexpr int kMargin = 10;
constexpr int kCompactMargin = 4;

// The footer paints itself in the theme's colours, --f-bg2 under a line of
// --f-stroke1, rather than taking the style sheet: a theme switch then
// restyles nothing in it (the keys draw their own borders) and only repaints.
class Footer : public QWidget {
public:
    Footer() {
        setObjectName("footer");
        auto* layout = new QVBoxLayout(this);
        layout->setSpacing(0);
        followChanges(this, {Change::Theme}, [this](Change) { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), themeColor(Token::Bg2));
        painter.fillRect(QRect(0, 0, width(), 1), themeColor(Token::Stroke1));
    }
};

}  // namespace

QWidget* buildFooter() {
    auto* footer = new Footer;
    footer->layout()->setContentsMargins(16, kMargin, 16, kMargin);
    static_cast<QBoxLayout*>(footer->layout())->addWidget(new OnscreenKeyboard, 0, Qt::AlignHCenter);
    return footer;
}

void setFooterCompact(QWidget* footer, bool compact) {
    const int margin = compact ? kCompactMargin : kMargin;
    footer->layout()->setContentsMargins(16, margin, 16, margin);
}

}  // namespace norv
