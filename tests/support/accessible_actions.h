#pragma once
// Carrying out a control's accessible action as assistive technology does,
// through Qt's accessibility interfaces.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

#include <gtest/gtest.h>

namespace norv::test {

// Runs `action` (QAccessibleActionInterface::toggleAction() by default) on
// the control, after checking that the control offers it.
inline void doAccessibleAction(QWidget* control, const QString& action = QAccessibleActionInterface::toggleAction()) {
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action))
        << control->objectName().toStdString() << " offers " << actions->actionNames().join(", ").toStdString();
    actions->doAction(action);
}

}  // namespace norv::test
