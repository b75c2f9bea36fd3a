/*
 * Ties the sequencer to the JACK transport in a role worked out anew when the output device or the
 * sync choice changes. As Follower, a timer polls a FollowedRun, which reads the transport through
 * a small adapter and drives the scheduler. As Master, Play makes the transport wait, the timer
 * looks for that wait and starts the scheduler at the frame where the roll is to begin, and the
 * placed steps then publish the tempo. A change of role or client host first stops a running
 * sequencer.
 */
#include "sequencer/scheduler/jack_sync.h"

#include <cmath>

#include "audio/engine/base_audio_context.h"
#include "audio/engine/device/jack_transport.h"
#include "audio/output_stage.h"
#include "model/state.h"
#include "sequencer/scheduler/followed_run.h"
#include "sequencer/scheduler/step_scheduler.h"
#include "sequencer/scheduler/sync_choice.h"
#include "sequencer/scheduler/timeline.h"
#include "widgets/follow_changes.h"

namespace norv {

class JackSync::Link : public FollowedTransport {
public:
    explicit Link(engine::JackTransport& transport) : transport_(transport) {}
    engine::TransportPosition position() override { return transport_.position(); }
    void readyForStart(std::int64_t frame, std::int64_t outputFrame) override {
        transport_.readyForStart(frame, outputFrame);
    }

private:
    engine::JackTransport& transport_;
};

JackSync::JackSync(StepScheduler& scheduler, SequencerHost& host, QObject* parent)
    : QObject(parent), scheduler_(scheduler), host_(host) {
    poll_.setInterval(static_cast<int>(kScheduleIntervalMs));
    poll_.setTimerType(Qt::PreciseTimer);
    connect(&poll_, &QTimer::timeout, this, &JackSync::poll);
    SyncChoice& choice = SyncChoice::instance();
    connect(&choice, &SyncChoice::sourceChanged, this, &JackSync::updateRole);
    connect(&choice, &SyncChoice::availabilityChanged, this, &JackSync::updateRole);
    followChanges(this, {Change::AudioDevice}, [this](Change) {
        if (transport_) transport_->refreshClient();
        updateRole();
    });
    updateRole();
}

JackSync::~JackSync() = default;

// The run keeps its last tempo through a reset, so the role is checked too: a Master must not
// report a tempo followed earlier.
std::optional<double> JackSync::followedBpm() const {
    return role_ == Role::Follower && run_ ? run_->followedBpm() : std::nullopt;
}

void JackSync::updateRole() {
    const std::optional<OutputSoundSystem> output = outputSoundSystem();
    const bool jack = output && output->api == engine::DeviceApi::Jack;
    const SyncSource source = SyncChoice::instance().effectiveSource();
    const Role role = !jack                                  ? Role::None
                      : source == SyncSource::JackTransport ? Role::Follower
                      : source == SyncSource::Internal      ? Role::Master
                                                            : Role::None;
    std::shared_ptr<engine::JackClientHost> host = role == Role::None ? nullptr : outputJackHost();
    if (role == role_ && host == jackHost_) return;
    // This reads the old role_, so it comes before the assignment below.
    if (state.isSequencerPlaying) {
        scheduler_.stop();
        if (role_ == Role::Follower && !jack) emit notice("JACK transport: the JACK server has gone");
    }
    role_ = role;
    if (host != jackHost_) {
        // Another output context: its own client carries the transport.
        run_.reset();
        // run_ refers to the link and the link to the transport, so they are destroyed in that
        // order.
        link_.reset();
        transport_.reset();
        jackHost_ = host;
        if (host) {
            transport_ = std::make_unique<engine::JackTransport>(std::move(host));
            link_ = std::make_unique<Link>(*transport_);
            run_ = std::make_unique<FollowedRun>(state, scheduler_, host_, *link_);
        }
    }
    if (transport_) {
        transport_->setFollowing(role == Role::Follower);
        transport_->setMaster(false);  // taken again at the next Play
    }
    if (run_) run_->reset();
    masterStart_ = MasterStart::None;
    // A Follower is polled all the time; a Master's timer runs from Play until its start is
    // settled.
    if (role == Role::Follower && transport_) poll_.start();
    else poll_.stop();
    shownBpm_.reset();
    emit followingChanged();
}

void JackSync::poll() {
    if (!run_) return;
    if (role_ == Role::Master) {
        pollMasterStart();
        return;
    }
    if (const std::optional<std::string> gone = run_->poll()) emit notice(QString::fromStdString(*gone));
    const std::optional<double> bpm = run_->followedBpm();
    if (bpm != shownBpm_) {
        shownBpm_ = bpm;
        emit followingChanged();
    }
}

// The run's first step is placed where the transport begins to roll, then
// the transport is told it may; once it rolls, others' moves need not wait.
void JackSync::pollMasterStart() {
    const engine::TransportPosition p = transport_->position();
    // The transport keeps this client as slow-sync until it leaves Starting; the 40th poll that
    // still finds it there gives up waiting.
    if (masterStart_ == MasterStart::Placed) {
        if (p.motion == engine::TransportPosition::Motion::Starting && ++awaitPolls_ < FollowedRun::kSilentPollsUntilGone)
            return;
        transport_->setFollowing(false);
        masterStart_ = MasterStart::None;
        poll_.stop();
        return;
    }
    if (masterStart_ != MasterStart::Awaiting) return;
    if (p.motion == engine::TransportPosition::Motion::Starting && p.outputFrame >= 0 && p.frames > 0) {
        // With an output frame of 96000, a lead of 4800 and a rate of 48000, the run starts at
        // frame 100800, which is 2.1 s on the audio clock.
        const std::int64_t rollAt = p.outputFrame + startLead(p);
        scheduler_.start(static_cast<double>(rollAt) / p.sampleRate);
        transport_->readyForStart(p.frame, rollAt);
    } else if (p.motion != engine::TransportPosition::Motion::Rolling &&
               ++awaitPolls_ < FollowedRun::kSilentPollsUntilGone) {
        return;
    } else {
        scheduler_.start();  // the transport rolled without waiting, or does not answer
    }
    masterStart_ = MasterStart::Placed;
    awaitPolls_ = 0;
}

void JackSync::startTransport() {
    if (!transport_ || role_ == Role::None) return;
    run_->play();
    if (role_ == Role::Master) {
        lastSegment_.reset();
        // Both settings come before locate and start, so that the start waits for pollMasterStart.
        // Frame 0 matches the run's step count, which also begins at 0.
        transport_->setMaster(true);
        transport_->setFollowing(true);  // a slow-sync client until the first step is placed
        masterStart_ = MasterStart::Awaiting;
        awaitPolls_ = 0;
        transport_->locate(0);
        poll_.start();
    }
    transport_->start();
}

// A start still awaited is cancelled, or the next poll would start the scheduler after Stop. A
// Placed one is left, so that the poll still ends the slow-sync wait.
void JackSync::stopTransport() {
    if (masterStart_ == MasterStart::Awaiting) masterStart_ = MasterStart::None;
    if (transport_ && role_ != Role::None) transport_->stop();
}

// A step is a quarter of a beat: an interval of 0.125 s gives 60 / 0.5 = 120 bpm, and step 6 lies
// 1.5 beats in. The tempo divides by the interval, so zero is refused.
void JackSync::stepPlaced(std::int64_t count, double t, double interval) {
    if (role_ != Role::Master || !transport_ || interval <= 0) return;
    const double rate = initAudioContext().sampleRate();
    // From the whole frame the step starts at.
    const engine::TempoSegment next{std::round(t * rate), static_cast<double>(count) * engine::kMasterTicksPerBeat / 4.0,
                                    60.0 / (4.0 * interval)};
    // Steps are placed ahead of time, so the previous segment still covers the frames before this
    // one. The first step has no previous segment and passes its own twice.
    transport_->setTempo(lastSegment_ ? *lastSegment_ : next, next);
    lastSegment_ = std::make_unique<engine::TempoSegment>(next);
}

}  // namespace norv
