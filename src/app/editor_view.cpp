#include "app/editor_columns.h"
#include "app/ui.h"
#include "app/view_builders.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>
#include <QScrollArea>

namespace norv {

QWidget* buildEditorView(Ui& ui) {
    auto* view = makeContainer("editor-tab", nullptr, true, 0);
    auto* row = static_cast<QBoxLayout*>(view->layout());
    row->addWidget(buildEditorLeftColumn(ui));
    row->addWidget(buildEditorCentreColumn(ui), 1);
    row->addWidget(buildEditorRightColumn(ui));
    ui.editorTab = view;
    return view;
}

}  // namespace norv

namespace norv {

SideColumnWidths sideColumnWidths(int windowWidth) {
    if (windowWidth <= 1024) return {180, 250};
    return {200, 300};
}

void applySideColumnWidths(Ui& ui, int windowWidth) {
    SideColumnWidths w = sideColumnWidths(windowWidth);
    ui.leftColumn->setFixedWidth(w.left);
    ui.rightColumn->setFixedWidth(w.right);
}

}  // namespace norv
