#pragma once
// The three columns of the Editor view.
class QScrollArea;
class QWidget;

namespace norv {

struct Ui;

QScrollArea* buildEditorLeftColumn(Ui& ui);
QWidget* buildEditorCentreColumn(Ui& ui);
QScrollArea* buildEditorRightColumn(Ui& ui);

}  // namespace norv

namespace norv {

// Widths of the side columns: 200 and 300 px, or 180 and 250 px when the
// window is 1024 px wide or narrower.
struct SideColumnWidths {
    int left;
    int right;
};
SideColumnWidths sideColumnWidths(int windowWidth);
void applySideColumnWidths(Ui& ui, int windowWidth);

}  // namespace norv
