#pragma once
// One recording at a time from the chosen microphone. REC opens the input off
// the user-interface thread (presses meanwhile are ignored); while it runs,
// the frames captured are taken every 100 ms as one piece and written to a
// capture file, so memory does not grow with the recording; when it ends
// (STOP, the time limit, or the microphone going away) it becomes the sample
// (adoptRecording). Sound lost while the program was too busy keeps its length as
// silence and is told once. The output plays on throughout.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/engine/device/input_stream.h"

class QComboBox;
class QPushButton;

namespace norv {

class CaptureFile;

class MicrophoneRecorder : public QObject {
public:
    static constexpr std::chrono::milliseconds kPieceInterval{100};
    static constexpr std::chrono::seconds kTimeLimit{120};

    // Becomes a child of `button`; works the button's looks and the selector's entries.
    MicrophoneRecorder(QPushButton* button, QComboBox* select);
    ~MicrophoneRecorder() override;

    void start();
    void stop();
    void populateList();
    bool requesting() const { return requesting_; }
    // Frames the running recording has written to its capture file so far.
    long long capturedFrames() const;
    // The longest one recording runs: kTimeLimit unless a test shortens it.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    // Seconds of sound the input holds for the user-interface thread to take
    // (the stream's default unless a test gives less).
    void setRingSeconds(double seconds) { ringSeconds_ = seconds; }

private:
    struct OpenedInput;
    void opened(OpenedInput& result);
    void takePiece();
    void keep(std::size_t samples);  // the first `samples` of taken_, into the capture file
    void watchMicrophone();
    void endOnItsOwn(const std::string& why);
    void close();
    void finish();

    QPushButton* button_;
    QComboBox* select_;
    std::chrono::milliseconds timeLimit_ = kTimeLimit;
    double ringSeconds_ = engine::InputRequest{}.ringSeconds;
    bool requesting_ = false;
    std::unique_ptr<engine::InputStream> stream_;
    std::unique_ptr<CaptureFile> capture_;
    double sampleRate_ = 0;
    std::vector<float> taken_;     // reused for every piece
    std::uint64_t lostSamples_ = 0;
    bool failureLogged_ = false;
    QTimer pieces_;
    QTimer limit_;
    std::uint64_t lastCallbackCount_ = 0;
    int stalledTicks_ = 0;
};

}  // namespace norv
