/*
 * Builds the record button and microphone selector and connects them to one recorder, which the
 * free functions reach through a shared guarded pointer. A click goes through the same start and
 * stop functions that other callers use.
 */
#include "recording/recording_controls.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include "model/state.h"
#include "recording/microphone_list.h"
#include "recording/microphone_recorder.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

// A QPointer turns null when its object is destroyed, so the functions below do nothing once the
// recorder has gone.
QPointer<MicrophoneRecorder>& recorder() {
    static QPointer<MicrophoneRecorder> current;
    return current;
}

QPushButton* makeRecordButton() {
    QPushButton* button = makeButton("recBtn", "● REC");
    setRole(button, "record");
    return button;
}

QComboBox* makeMicSelect() {
    auto* select = new QComboBox;
    select->setObjectName("micSelect");
    select->setAccessibleName("Microphone");
    select->addItem("🎙 Default Microphone", QString());
    // Long device names must not widen the column.
    select->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the width follows this count of characters and not the longest entry.
    select->setMinimumContentsLength(8);
    followMicChoice(select);
    return select;
}

}  // namespace

RecordingControls makeRecordingControls() {
    RecordingControls controls{makeRecordButton(), makeMicSelect()};
    recorder() = new MicrophoneRecorder(controls.button, controls.select);
    QObject::connect(controls.button, &QPushButton::clicked, controls.button, [] {
        // The state is read at each click, so the button also stops a recording that was started
        // by another caller.
        if (state.isRecording) {
            stopRecording();
        } else {
            startRecording();
        }
    });
    return controls;
}

void startRecording() {
    if (recorder()) recorder()->start();
}

void stopRecording() {
    if (recorder()) recorder()->stop();
}

void populateMicList() {
    if (recorder()) recorder()->populateList();
}

}  // namespace norv
