#pragma once
// The multi-tempo players' scheduler: Play, Stop and the chain of scheduling
// passes. A one-shot timer is only the tick; each pass reads the audio clock
// once, asks the timeline which hits fall due within the look-ahead and
// places them on the audio clock, so timer jitter never reaches the rhythm.
// The record keeps whether the players run and every slot's next time; the
// timers belong to this object. Everything runs on the user-interface thread.
#include <QObject>

#include <functional>
#include <optional>

#include "multitempo/multitempo_timeline.h"

class QTimer;

namespace norv {

class MultiTempoPlayers : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<double()>;
    using Player = std::function<void(const MultiTempoHit&)>;

    // By default the clock is the output context's and a hit starts a slice
    // voice on the live output with the slot's volume at the hit's time.
    explicit MultiTempoPlayers(QObject* parent = nullptr, Clock clock = {}, Player player = {});

    // Play: with at least one slice, every slot restarts 0.1 s from now, in
    // phase, and a single chain of passes runs; the slots' stretches, when
    // slices follow the tempo, are begun. Pressing it again while the players
    // run restarts them the same way.
    void play();
    // Stop: no further hit is placed; hits already placed still sound and
    // still flash their cards.
    void stop();
    bool running() const;

    // One scheduling pass; it sets the timer of the next one while the players run.
    void multiTempoPlay();

signals:
    void runningChanged(bool running);
    // A placed hit has reached its time: its card flashes.
    void hitSounding(int sliceIdx);

private:
    Clock clock_;
    Player player_;
    QTimer* passTimer_;
    std::optional<double> placedUntil_;  // where the last pass's look-ahead ended
};

}  // namespace norv
