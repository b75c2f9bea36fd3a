#pragma once
// The sequencer's second row: tempo, swing, step count, Clear and the
// transport (play, stop, loop export, MIDI exports).
#include <QWidget>

class QComboBox;
class QPushButton;
class QSlider;

namespace norv {

class TempoField;

class TransportRow : public QWidget {
    Q_OBJECT
public:
    explicit TransportRow(QWidget* parent = nullptr);

    // Tempo, swing and step count as the record holds them. Text typed into
    // the tempo field stays, unless another scene has become current.
    void refresh();
    // The play button's look for a running or stopped sequencer.
    void showRunning(bool running);
    // Style sheets again, in the colours of the theme now applied.
    void restyle();

private:
    TempoField* tempo_;
    QSlider* swing_;
    QComboBox* steps_;
    QPushButton* play_;
    bool running_ = false;
    int shownScene_ = -1;
};

}  // namespace norv
