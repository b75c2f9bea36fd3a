/*
 * Builds the status box, hands its dot and labels to the status display, and has the last view
 * applied again when the theme changes.
 */
#include "input/midi/midi_status_panel.h"

#include <QBoxLayout>
#include <QLabel>

#include "input/midi/midi_status_display.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {

QWidget* buildMidiStatusPanel() {
    auto* box = makeContainer("midiStatus", "box", false, 4);
    box->layout()->setContentsMargins(8, 8, 8, 8);
    QLabel* dot = makeLabel("midiStatusDot", {}, "statusDot");
    // The fixed 8 pixels and the display's corner radius of 4 make the square a circle.
    dot->setFixedSize(8, 8);
    auto* line = makeContainer({}, nullptr, true, 8);
    line->layout()->addWidget(dot);
    QLabel* text = makeLabel("midiStatusText", "MIDI: Disconnected", "statusText");
    line->layout()->addWidget(text);
    static_cast<QBoxLayout*>(line->layout())->addStretch(1);
    box->layout()->addWidget(line);
    QLabel* devices = makeLabel("midiDeviceInfo", {}, "hint");
    devices->setWordWrap(true);
    box->layout()->addWidget(devices);
    // This only names the widgets and applies no view, so the label's initial text stands until a
    // status is shown or refreshed.
    showMidiStatusOn(dot, text, devices);
    // The status colours are theme tokens.
    followChanges(box, {Change::Theme}, [](Change) { refreshMidiStatus(); });
    return box;
}

}  // namespace norv
