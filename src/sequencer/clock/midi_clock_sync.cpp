/*
 * Turns the sending and the following of the MIDI clock on and off by creating and destroying a
 * sender and a follower. The scheduler holds both as plain pointers, so each is detached from it
 * before it is destroyed and attached only once it exists. Incoming messages go to the follower,
 * whose tempo is announced when its shown value changes, while a timer looks for a clock that has
 * gone silent.
 */
#include "sequencer/clock/midi_clock_sync.h"

#include "sequencer/clock/clock_estimator.h"
#include "sequencer/clock/clock_follower.h"
#include "sequencer/clock/clock_out.h"
#include "sequencer/clock/system_clock_port.h"
#include "sequencer/scheduler/step_scheduler.h"

namespace norv {

namespace {
constexpr int kWatchIntervalMs = 50;
}

MidiClockSync::MidiClockSync(StepScheduler& scheduler, JackHostSource jack,
                             std::function<double()> audioNow, std::function<double()> ownStepLength, QObject* parent)
    : QObject(parent), scheduler_(scheduler), jack_(std::move(jack)), audioNow_(std::move(audioNow)),
      ownStepLength_(std::move(ownStepLength)) {
    watch_.setInterval(kWatchIntervalMs);
    connect(&watch_, &QTimer::timeout, this, [this] { watchClock(); });
}

MidiClockSync::~MidiClockSync() {
    // The members are destroyed after this body, so the scheduler must let go of both pointers
    // here.
    scheduler_.setBeatGridListener(nullptr);
    scheduler_.follow(nullptr);
}

void MidiClockSync::setSending(bool on) {
    std::shared_ptr<engine::JackClientHost> host = on ? jack_() : nullptr;
    // A repeated request on the same JACK client leaves the running sender alone; with another
    // client the old sender is ended and replaced below.
    if (on && out_ && host == portHost_) return;
    if (out_) {
        out_->runEnds(audioNow_());
        scheduler_.setBeatGridListener(nullptr);
        out_.reset();
    }
    // The port outlives the sender: switching on again with the same client reuses it.
    if (!on) return;
    // A port of the output in use: a new output (another JACK client) gets its own.
    if (!port_ || host != portHost_) {
        port_ = std::make_unique<SystemClockPort>(host, audioNow_);
        portHost_ = std::move(host);
    }
    out_ = std::make_unique<ClockOut>(*port_);
    scheduler_.setBeatGridListener(out_.get());
}

void MidiClockSync::setFollowing(bool on) {
    if (on == following()) return;
    // A run never carries over from one time source to the other, in either direction.
    scheduler_.stop();
    if (!on) {
        watch_.stop();
        scheduler_.follow(nullptr);
        follower_.reset();
        shownTempo_.reset();
        emit followedTempoChanged(std::nullopt);
        return;
    }
    follower_ = std::make_unique<ClockFollower>(scheduler_, ownStepLength_);
    scheduler_.follow(follower_.get());
    watch_.start();
}

void MidiClockSync::receive(std::span<const unsigned char> message, std::optional<double> when) {
    if (!follower_) return;
    // Arrival times must be on the clock of audioNow_, since watchClock measures the silence
    // against it.
    follower_->receive(message, when.value_or(audioNow_()));
    const std::optional<double> bpm = follower_->bpm();
    if (!bpm || shownTempo_ == shownTempo(*bpm)) return;
    shownTempo_ = shownTempo(*bpm);
    emit followedTempoChanged(*shownTempo_);
}

std::optional<double> MidiClockSync::followedTempo() const { return shownTempo_; }

// Polled, because a clock that stops sends nothing that could trigger the check.
void MidiClockSync::watchClock() {
    if (follower_ && follower_->clockLost(audioNow_())) emit notice(QString::fromUtf8(kClockLostNotice));
}

}  // namespace norv
