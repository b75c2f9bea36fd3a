#pragma once
// Small constructors shared by the view builders: named controls with their
// accessible names, and the "role" property the generated style sheet keys on.
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace norv {

// Sets the style role (a dynamic property matched as [role="..."]).
void setRole(QWidget* widget, const char* role);

// A button with objectName `name` (may be empty) and text; its accessible
// name is its text, whatever it reads now, unless `accessibleName` is given
// (for symbol-only buttons). A label's accessible name is its text too.
QPushButton* makeButton(const QString& name, const QString& text, const QString& accessibleName = {});

QLabel* makeLabel(const QString& name, const QString& text, const char* role = nullptr);
// Gives a label made elsewhere (a QLabel subclass) what makeLabel gives its own.
QLabel* setUpLabel(QLabel* label, const QString& name, const QString& text, const char* role = nullptr);

// A section title, shown in capital letters.
QLabel* makeSectionTitle(const QString& text);

// A titled section of a side column: the title, then whatever is added to
// its vertical layout, 8 px apart.
QWidget* makeSection(const QString& title);

// The buttons side by side, 6 px apart, sharing the width; of `height` when given.
QWidget* makeButtonRow(std::initializer_list<QPushButton*> buttons, int height = 0);

// A container with objectName `name`, styled by `role`, with a layout of
// the given direction and no margins.
QWidget* makeContainer(const QString& name, const char* role, bool horizontal, int spacing);

// A frameless scroll area around `content` that scrolls only vertically,
// only horizontally, or both.
enum class Scroll { Vertical, Horizontal, Both };
QScrollArea* makeScrollArea(QWidget* content, Scroll direction);

// A caption + widget pair laid out side by side.
QWidget* makeLabelled(const QString& caption, QWidget* control, const char* captionRole = "caption");

}  // namespace norv
