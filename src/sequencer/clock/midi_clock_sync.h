#pragma once
// The MIDI clock of the program's sequencer: sent to other instruments while
// sending is on, and followed from the MIDI inputs while following is on
// (the run then starts, stops and keeps time with the clock). User-interface
// thread.
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "audio/engine/device/jack_client_host.h"

namespace norv {

class ClockFollower;
class ClockOut;
class StepScheduler;
class SystemClockPort;

// The notice shown when a followed clock stops coming mid-run.
inline constexpr const char* kClockLostNotice = "MIDI clock lost: the sequencer stopped";

class MidiClockSync : public QObject {
    Q_OBJECT
public:
    using JackHostSource = std::function<std::shared_ptr<engine::JackClientHost>()>;
    // `jack` tells the output's JACK client (null without JACK) when sending
    // begins, `audioNow` the output's clock, `ownStepLength` the step at the
    // sequencer's own tempo.
    MidiClockSync(StepScheduler& scheduler, JackHostSource jack,
                  std::function<double()> audioNow, std::function<double()> ownStepLength, QObject* parent);
    ~MidiClockSync() override;

    void setSending(bool on);
    bool sending() const { return out_ != nullptr; }
    void setFollowing(bool on);
    bool following() const { return follower_ != nullptr; }

    // A message of the clock from an input, and when it arrived (none: now).
    void receive(std::span<const unsigned char> message, std::optional<double> when);
    // The followed tempo, once the clock has told it.
    std::optional<double> followedTempo() const;

signals:
    // The followed tempo as shown (one decimal) changed; none when
    // following ends.
    void followedTempoChanged(std::optional<double> bpm);
    // A followed clock stopped coming mid-run; the run was stopped.
    void notice(const QString& text);

private:
    void watchClock();

    StepScheduler& scheduler_;
    JackHostSource jack_;
    std::function<double()> audioNow_;
    std::function<double()> ownStepLength_;
    std::unique_ptr<SystemClockPort> port_;
    std::shared_ptr<engine::JackClientHost> portHost_;  // the output client the port is on
    std::unique_ptr<ClockOut> out_;
    std::unique_ptr<ClockFollower> follower_;
    std::optional<double> shownTempo_;
    QTimer watch_;
};

}  // namespace norv
