#include <QBoxLayout>
#include <QWidget>

#include "app/view_builders.h"
#include "input/onscreen_keyboard.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {
constexpr int kMargin = 10;
constexpr int kCompactMargin = 4;
}  // namespace

QWidget* buildFooter() {
    auto* footer = makeContainer("footer", "footer", false, 0);
    footer->layout()->setContentsMargins(16, kMargin, 16, kMargin);
    static_cast<QBoxLayout*>(footer->layout())->addWidget(new OnscreenKeyboard, 0, Qt::AlignHCenter);
    return footer;
}

void setFooterCompact(QWidget* footer, bool compact) {
    const int margin = compact ? kCompactMargin : kMargin;
    footer->layout()->setContentsMargins(16, margin, 16, margin);
}

}  // namespace norv
