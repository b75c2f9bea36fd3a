#pragma once
// The program's sequencer run: the step scheduler on the output clock, with
// precise one-shot timers on the user-interface thread. Widgets follow the
// run through the two signals.
#include <QObject>

#include <memory>
#include <optional>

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

    // While following a transport: its tempo, once read (else Norv's own).
    bool following() const;
    std::optional<double> followedBpm() const;

signals:
    void runningChanged(bool running);
    // The step whose cells glow now, or -1 when none does.
    void playingStepChanged(int step);
    // Following began or ended, or the followed tempo changed.
    void followingChanged();
    // What the sync status line shows (empty: nothing to say).
    void syncNotice(const QString& text);

private:
    SequencerTransport();
    class Host;
    struct Run;
    std::unique_ptr<Run> run_;
};

}  // namespace norv
