#pragma once
// The REC button of the multi-tempo transport: a 9 px dot before the label
// "REC". At rest the dot is in the danger colour; while a take runs the
// button takes its recording look (the style sheet's look="recording") and
// the dot turns white and blinks with a period of 1 s, down to 45 % opacity
// at mid-period.
#include <QElapsedTimer>
#include <QPushButton>

class QTimer;

namespace norv {

class RecButton : public QPushButton {
    Q_OBJECT
public:
    explicit RecButton(QWidget* parent = nullptr);

    void setRecording(bool recording);
    bool isRecording() const { return recording_; }
    // The dot's opacity now: 1 at rest.
    double dotOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool recording_ = false;
    QElapsedTimer since_;
    QTimer* blink_;
};

}  // namespace norv
