#pragma once
// One recording at a time from the chosen microphone. REC opens the input off
// the user-interface thread (presses meanwhile are ignored); while it runs,
// the frames captured are taken every 100 ms as one piece into
// state.audioChunks; when it ends (STOP, the time limit, or the microphone
// going away) the pieces, joined as a WAV file, are decoded and become the
// sample. The output plays on throughout.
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
    // The longest one recording runs: kTimeLimit unless a test shortens it.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

private:
    struct OpenedInput;
    void opened(OpenedInput& result);
    void takePiece();
    void watchMicrophone();
    void endOnItsOwn(const std::string& why);
    void close();
    void finish();

    QPushButton* button_;
    QComboBox* select_;
    std::chrono::milliseconds timeLimit_ = kTimeLimit;
    bool requesting_ = false;
    std::unique_ptr<engine::InputStream> stream_;
    unsigned channels_ = 0;
    double sampleRate_ = 0;
    std::vector<float> taken_;     // reused for every piece
    QTimer pieces_;
    QTimer limit_;
    std::uint64_t lastCallbackCount_ = 0;
    int stalledTicks_ = 0;
};

}  // namespace norv
