#pragma once
// The program's sequencer run: the step scheduler on the output clock, with
// precise one-shot timers on the user-interface thread. Widgets follow the
// run through the two signals.
#include <QObject>

#include <memory>

namespace norv {

class MidiClockSync;

class SequencerTransport : public QObject {
    Q_OBJECT
public:
    static SequencerTransport& instance();
    ~SequencerTransport() override;

    void start();
    // Starts a run `songPosition` sixteenths into the song (after a
    // relocation); does nothing while one runs.
    void startFrom(int songPosition);
    void stop();
    // The MIDI clock the run sends and follows.
    MidiClockSync& midiClock();

signals:
    void runningChanged(bool running);
    // The step whose cells glow now, or -1 when none does.
    void playingStepChanged(int step);

private:
    SequencerTransport();
    class Host;
    struct Run;
    std::unique_ptr<Run> run_;
};

}  // namespace norv
