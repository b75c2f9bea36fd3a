#include "app/ui.h"
#include "app/view_builders.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>

namespace norv {

// Two centred rows of keys, 3 px apart; the on-screen keyboard fills them.
QWidget* buildFooter(Ui& ui) {
    auto* footer = makeContainer("footer", "footer", false, 3);
    footer->layout()->setContentsMargins(16, 10, 16, 10);
    ui.keyboardBlack = makeContainer("keyboard-black", nullptr, true, 3);
    ui.keyboardWhite = makeContainer("keyboard-white", nullptr, true, 3);
    for (QWidget* row : {ui.keyboardBlack, ui.keyboardWhite})
        static_cast<QBoxLayout*>(footer->layout())->addWidget(row, 0, Qt::AlignHCenter);
    return footer;
}

}  // namespace norv
