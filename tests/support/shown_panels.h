#pragma once
// A window of 1280 x 700 holding panels one above the other, shown and laid
// out, as the main window holds them.
#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace norv::test {

inline std::unique_ptr<QWidget> showPanels(std::initializer_list<QWidget*> panels) {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* panel : panels) layout->addWidget(panel);
    window->resize(1280, 700);
    window->show();
    QApplication::processEvents();
    return window;
}

}  // namespace norv::test
