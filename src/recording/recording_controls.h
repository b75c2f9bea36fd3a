#pragma once
// The microphone controls of the "Audio File" section: "● REC" (`recBtn`)
// and the microphone selector (`micSelect`), worked by one recorder.
class QComboBox;
class QPushButton;

namespace norv {

struct RecordingControls {
    QPushButton* button;
    QComboBox* select;
};
RecordingControls makeRecordingControls();

// The recorder of the controls made last (nothing happens before there are any).
void startRecording();
void stopRecording();
void populateMicList();

}  // namespace norv
