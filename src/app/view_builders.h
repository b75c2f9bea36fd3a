#pragma once
// Builders of the main window's rows and views. Each creates its widgets with
// their start values and records the named controls in `ui`.
class QWidget;

namespace norv {

struct Ui;

constexpr int kHeaderHeight = 48;
constexpr int kTabBarHeight = 40;

QWidget* buildHeader(Ui& ui);
QWidget* buildTabBar(Ui& ui);
QWidget* buildEditorView(Ui& ui);
QWidget* buildMultiTempoView(Ui& ui);
QWidget* buildFooter(Ui& ui);

}  // namespace norv
