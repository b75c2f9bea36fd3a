#pragma once
// Stand-ins for the MIDI status widgets of the editor's left column, found by
// object name like the window's own.
#include <QGraphicsEffect>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace norv::test {

struct MidiStatusWidgets {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* dot = new QWidget(window.get());
    QLabel* text = new QLabel(window.get());
    QLabel* devices = new QLabel(window.get());

    MidiStatusWidgets() {
        dot->setObjectName("midiStatusDot");
        dot->setFixedSize(8, 8);
        text->setObjectName("midiStatusText");
        devices->setObjectName("midiDeviceInfo");
    }

    std::string statusText() const { return text->text().toStdString(); }
    std::string deviceLine() const { return devices->text().toStdString(); }
    bool dotLit() const { return dot->graphicsEffect() && dot->graphicsEffect()->isEnabled(); }
};

}  // namespace norv::test
