#include "app/view_builders.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>
#include <QButtonGroup>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>

namespace norv {
namespace {
constexpr int kTabPadding = 12;
}  // namespace

// The three tabs: checkable buttons in an exclusive group, so exactly one is
// active. Switching views is wired by the main window.
TabBar buildTabBar() {
    auto* bar = makeContainer("tabBar", "tabBar", true, 0);
    bar->setFixedHeight(kTabBarHeight);
    auto* row = static_cast<QBoxLayout*>(bar->layout());
    row->setContentsMargins(16, 0, 16, 0);

    auto* group = new QButtonGroup(bar);
    auto addTab = [&](const char* name, const QString& text) {
        auto* tab = makeButton(name, text);
        tab->setCheckable(true);
        tab->setFixedHeight(kTabBarHeight);
        setRole(tab, "tab");
        // Room for the bold text of the active tab, so the width never jumps.
        QFont bold = tab->font();
        bold.setBold(true);
        tab->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 2 * kTabPadding);
        group->addButton(tab);
        row->addWidget(tab);
        return tab;
    };
    QPushButton* editor = addTab("editorTabBtn", "Editor");
    QPushButton* sequencer = addTab("sequencerTabBtn", "Sequencer");
    QPushButton* multiTempo = addTab("multiTempoTabBtn", "Multi-Tempo");
    editor->setChecked(true);
    row->addStretch(1);
    return {bar, editor, sequencer, multiTempo};
}

}  // namespace norv
