#pragma once
// Stand-ins for the MIDI status widgets of the editor's left column, given to
// the status display as the panel gives it its own.
#include <QGraphicsEffect>
#include <QLabel>
#include <QWidget>

#include <memory>

#include "input/midi/midi_status_display.h"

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
        showMidiStatusOn(dot, text, devices);
    }

    std::string statusText() const { return text->text().toStdString(); }
    std::string deviceLine() const { return devices->text().toStdString(); }
    bool dotLit() const { return dot->graphicsEffect() && dot->graphicsEffect()->isEnabled(); }
};

}  // namespace norv::test
