#pragma once
// Undo and Redo for the whole window: the two header buttons, the keys
// (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), the window title with its unsaved mark,
// and what the history needs from the sound and the log.
#include <QString>

class QPushButton;
class QWidget;

namespace norv {

struct UndoButtons {
    QPushButton* undo;
    QPushButton* redo;
};
UndoButtons buildUndoButtons();

// "Norv — kick.wav" (the project's name, see projectName), with " •" while
// there are unsaved changes; "Norv" with no name.
QString windowTitleFor(const QString& name, bool unsaved);

// Wires the buttons and keys of `window` to the history and starts it anew.
void installUndo(QWidget* window, UndoButtons buttons);

}  // namespace norv
