#pragma once
// Builders of the main window's rows and views, composed from the features'
// panels. Each creates its widgets with their start values.
#include "app/undo_controls.h"

class QPushButton;
class QScrollArea;
class QWidget;

namespace norv {

class WaveformSection;

constexpr int kHeaderHeight = 48;
constexpr int kTabBarHeight = 40;

// Title, version, slice count (following the slice list), theme switch and
// the project buttons with Undo and Redo.
struct Header {
    QWidget* row;
    QPushButton* appTitle;
    QPushButton* saveBtn;
    QPushButton* loadBtn;
    UndoButtons history;
};
Header buildHeader();

struct TabBar {
    QWidget* row;
    QPushButton* editorTabBtn;
    QPushButton* sequencerTabBtn;
    QPushButton* multiTempoTabBtn;
};
TabBar buildTabBar();

// The Editor view and its two side columns, whose widths follow the window's.
struct EditorView {
    QWidget* view;
    QScrollArea* leftColumn;
    QScrollArea* rightColumn;
    QWidget* centreColumn;
    WaveformSection* waveform;
};
EditorView buildEditorView();

// The on-screen keyboard, centred.
QWidget* buildFooter();
// Closer margins above and below the keys.
void setFooterCompact(QWidget* footer, bool compact);

// Below this window height the editor's centre column and the footer close
// up, so the waveform area keeps its 200 px above the control bar and the
// effects rack keeps its 170 px.
constexpr int kCompactBelowHeight = 700;
void applyVerticalDensity(const EditorView& editor, QWidget* footer, int windowHeight);

// Widths of the side columns: 200 and 300 px, or 180 and 250 px when the
// window is 1024 px wide or narrower.
struct SideColumnWidths {
    int left;
    int right;
};
SideColumnWidths sideColumnWidths(int windowWidth);
void applySideColumnWidths(const EditorView& editor, int windowWidth);

}  // namespace norv
