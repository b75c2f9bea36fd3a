#pragma once
// The two looks of the record button: idle ("● REC") and recording ("⏹ STOP"
// in the danger colour, with a red ring pulsing around it every 1.5 s).
class QPushButton;

namespace norv {

void showRecordingLook(QPushButton* button);
void showIdleLook(QPushButton* button);
bool pulseRingShown(QPushButton* button);

// The ring at `phase` (0..1) of its cycle: it spreads from 0 to 15 px while
// fading from 70 % to clear over the first half, and returns over the second.
struct PulseRing {
    double spread;
    double opacity;
};
PulseRing pulseRingAt(double phase);

}  // namespace norv
