#pragma once
// The editor's part of the "Audio File" section: the import button and the
// sample panel (name, duration, rate and the delete button).
#include <QFrame>

class QLabel;
class QPushButton;

namespace norv {

class ElidedLabel;

// "+ Import" (`audioFile`): asks for an audio file and imports it.
QPushButton* makeImportButton();

// `sampleInfo`: shows the current sample's facts, hidden while there is none.
class SamplePanel : public QFrame {
    Q_OBJECT
public:
    SamplePanel();

private:
    void present();

    ElidedLabel* fileName_;
    QLabel* duration_;
    QLabel* sampleRate_;
};

}  // namespace norv
