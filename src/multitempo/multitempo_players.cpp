/*
 * Places hits on the audio clock ahead of time, in passes that each start the timer of the next.
 * The play method restarts the slots and runs the first pass directly; the flag in the shared
 * state decides whether a later pass does anything. Each pass hands its hits to the player
 * function and sets one timer per hit for the card's flash.
 */
#include "multitempo/multitempo_players.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "playing/slice_playing.h"
#include "model/state.h"
#include "stretch/slice_stretch.h"

namespace norv {

namespace {

double outputClock() { return initAudioContext().currentTime(); }

void playOnOutput(const MultiTempoHit& hit) { playSlice(hit.sliceIdx, hit.volume, hit.when, hit.bpm); }

}  // namespace

MultiTempoPlayers::MultiTempoPlayers(QObject* parent, Clock clock, Player player)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock(outputClock)),
      player_(player ? std::move(player) : Player(playOnOutput)), passTimer_(new QTimer(this)) {
    passTimer_->setSingleShot(true);
    passTimer_->setTimerType(Qt::PreciseTimer);
    passTimer_->setInterval(kMultiTempoTickMs);
    connect(passTimer_, &QTimer::timeout, this, &MultiTempoPlayers::multiTempoPlay);
}

bool MultiTempoPlayers::running() const { return state.multiTempoPlaying; }

// The flag has to be set before the first pass, which returns at once without it. Clearing
// placedUntil_ keeps the new run from continuing the window of the last one.
void MultiTempoPlayers::play() {
    if (state.slices.empty()) return;
    resumeAudioContext();
    passTimer_->stop();  // one chain of passes, never two
    state.multiTempoPlaying = true;
    // The first hits are placed a pass from now: a stretch begun now can be ready for them.
    prepareMultiTempoStretches();
    startMultiTempoSlots(state.multiTempoSlices, clock_());
    placedUntil_.reset();
    emit runningChanged(true);
    multiTempoPlay();
}

void MultiTempoPlayers::stop() {
    state.multiTempoPlaying = false;
    passTimer_->stop();
    emit runningChanged(false);
}

void MultiTempoPlayers::multiTempoPlay() {
    if (!state.multiTempoPlaying) return;
    passTimer_->start();  // first, so a failing start cannot break the chain
    const double now = clock_();
    const std::vector<MultiTempoHit> hits = multiTempoPass(state.multiTempoSlices, state.slices.size(), now, placedUntil_);
    // Moved on before any hit is started, so a start that throws does not get the same window
    // placed again.
    placedUntil_ = now + kMultiTempoLookahead;
    for (const MultiTempoHit& hit : hits) {
        player_(hit);
        // A hit at 10.1 s seen at 10.0 s flashes after 100 ms; one already due gives 0, never a
        // negative delay.
        const int delayMs = static_cast<int>(std::max(0.0, std::round((hit.when - now) * 1000)));
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, slice = hit.sliceIdx] { emit hitSounding(slice); });
    }
}

}  // namespace norv
