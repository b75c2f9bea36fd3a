/*
 * Builds Qt widgets with an object name and, where asked, a style role, ready to be put into a
 * view. Labels are finished by setUpLabel, and sections, rows and captioned controls all start
 * from makeContainer, whose layout they fill. Whatever role is given ends in setRole. The widgets
 * returned have no parent yet, so the caller owns them until a layout or parent takes them over.
 */
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVariant>

namespace norv {

void setRole(QWidget* widget, const char* role) {
    // The widget is not repolished here, so changing the role of one already styled does not
    // restyle it by itself.
    widget->setProperty("role", QString::fromLatin1(role));
    // Without this attribute a plain QWidget paints no background from a style sheet.
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

QPushButton* makeButton(const QString& name, const QString& text, const QString& accessibleName) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    // Without a name of its own the text is the name, and follows it.
    if (!accessibleName.isEmpty()) button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, while a click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* makeLabel(const QString& name, const QString& text, const char* role) {
    return setUpLabel(new QLabel, name, text, role);
}

QLabel* setUpLabel(QLabel* label, const QString& name, const QString& text, const char* role) {
    label->setText(text);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    if (role) setRole(label, role);
    return label;
}

QLabel* makeSectionTitle(const QString& text) { return makeLabel({}, text.toUpper(), "sectionTitle"); }

QWidget* makeContainer(const QString& name, const char* role, bool horizontal, int spacing) {
    auto* box = new QWidget;
    box->setObjectName(name);
    if (role) setRole(box, role);
    auto* layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

QScrollArea* makeScrollArea(QWidget* content, Scroll direction) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The area becomes the content's owner. setWidget also turns the content's autoFillBackground
    // on, so the next line has to come after it.
    area->setWidget(content);
    content->setAutoFillBackground(false);  // the content's own style paints it
    // Resizable in both cases: content wider than the view (a zoomed waveform)
    // sets its minimum width and the area scrolls.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(direction == Scroll::Vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(direction == Scroll::Horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    return area;
}

QWidget* makeLabelled(const QString& caption, QWidget* control, const char* captionRole) {
    auto* row = makeContainer({}, nullptr, true, 8);
    row->layout()->addWidget(makeLabel({}, caption, captionRole));
    row->layout()->addWidget(control);
    return row;
}

QWidget* makeSection(const QString& title) {
    auto* box = makeContainer({}, nullptr, false, 8);
    box->layout()->addWidget(makeSectionTitle(title));
    return box;
}

QWidget* makeButtonRow(std::initializer_list<QPushButton*> buttons, int height) {
    auto* row = makeContainer({}, nullptr, true, 6);
    for (QPushButton* b : buttons) {
        // Height 0 leaves each button at the height its layout gives it.
        if (height) b->setFixedHeight(height);
        row->layout()->addWidget(b);
    }
    return row;
}

}  // namespace norv
