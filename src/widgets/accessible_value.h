#pragma once
// What assistive technology sees of a value control of our own: a widget
// with a value interface, created for every widget of its class by a factory
// installed once.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace norv {

// A widget with a value interface; subclasses give the value, bounds and step.
class AccessibleValueWidget : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AccessibleValueWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

// Every widget of class W (a Q_OBJECT class) is seen through an interface A,
// made from a W*. Harmless to repeat.
template <class W, class A>
void installAccessibleInterface() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String(W::staticMetaObject.className()) && object && object->isWidgetType())
                return new A(static_cast<W*>(object));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace norv
