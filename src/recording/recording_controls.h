#pragma once
// The microphone controls of the "Audio File" section: "● REC" (`recBtn`)
// and the microphone selector (`micSelect`).
class QComboBox;
class QPushButton;

namespace norv {

QPushButton* makeRecordButton();
QComboBox* makeMicSelect();

}  // namespace norv
