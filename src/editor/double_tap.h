#pragma once
// Recognises a double tap on the waveform: a press less than 350 ms and less
// than 24 pixels (horizontally) after the previous press that was tested.
// Every tested press becomes the previous one, whatever the result, so a third
// quick press counts against the second. The memory starts at time 0, x 0.

namespace norv {

constexpr double kDoubleTapMs = 350;
constexpr double kDoubleTapPixels = 24;

class DoubleTapDetector {
public:
    // Tests a press at a monotonic time (ms) and surface x, then remembers it.
    bool press(double timeMs, double x);

private:
    double previousTimeMs_ = 0;
    double previousX_ = 0;
};

}  // namespace norv
