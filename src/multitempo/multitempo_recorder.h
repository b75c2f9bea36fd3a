#pragma once
// The multi-tempo recorder: REC captures what reaches the output stage's
// record tap (every slice voice, dry and reverb return, after the master
// volume) in 4096-frame stereo blocks into a capture file, and on the second
// press offers the save dialog under a time-stamped name and writes the take
// there as a 16-bit stereo WAV file, off the user-interface thread. Starting a take starts the players when they are not
// running; ending it stops them.
//
//   record tap -> capture node -> silent gain (0) -> device output
//
// The capture node has to reach the output to be run; the zero gain keeps
// the take from being heard twice. Blocks arrive on the user-interface thread.
#include <QObject>

#include <memory>

#include "multitempo/multitempo_take.h"

namespace norv::engine {
struct AudioProcessingEvent;
class GainNode;
class ScriptProcessorNode;
}  // namespace norv::engine

namespace norv {

class MultiTempoPlayers;

// The notices of the recorder.
inline constexpr const char* kNothingRecordedNotice = "Nada foi gravado. Ativa pelo menos uma slice e tenta de novo.";
inline constexpr const char* kTakeAtLimitNotice =
    "A gravação chegou ao tamanho máximo de um ficheiro WAV e foi parada.";

class MultiTempoRecorder : public QObject {
    Q_OBJECT
public:
    // `maxFrames`: the longest take, the most a WAV file can hold unless given less.
    explicit MultiTempoRecorder(MultiTempoPlayers& players, QObject* parent = nullptr,
                                long long maxFrames = kMaxTakeFrames);
    ~MultiTempoRecorder() override;

    // REC: starts a take when none runs, ends it otherwise.
    void toggle();
    void startMultiTempoRecording();
    // Ends the take: with frames captured, offers the file and writes it in
    // the background; with none, shows a notice. Sound lost while the
    // user-interface thread was held up is told once.
    void stopMultiTempoRecording();
    bool recording() const;

signals:
    void recordingChanged(bool recording);
    // A take's WAV file is complete at `path`.
    void takeSaved(const QString& path);

private:
    void keepBlock(const engine::AudioProcessingEvent& event);
    void endCapture();

    MultiTempoPlayers& players_;
    TakeKeeper take_;
    int takeNumber_ = 0;
    std::shared_ptr<engine::ScriptProcessorNode> mtRecProcessor_;
    std::shared_ptr<engine::GainNode> mtRecSilentGain_;
};

}  // namespace norv
