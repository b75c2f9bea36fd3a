#include <QBoxLayout>
#include <QWidget>

#include "app/view_builders.h"
#include "input/onscreen_keyboard.h"
#include "widgets/widget_helpers.h"

namespace norv {

QWidget* buildFooter() {
    auto* footer = makeContainer("footer", "footer", false, 0);
    footer->layout()->setContentsMargins(16, 10, 16, 10);
    static_cast<QBoxLayout*>(footer->layout())->addWidget(new OnscreenKeyboard, 0, Qt::AlignHCenter);
    return footer;
}

}  // namespace norv
