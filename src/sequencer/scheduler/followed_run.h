#pragma once
// The sequencer following a transport: at every look at the transport's last
// reading, it starts, stops or jumps with it and places the steps due within
// the look-ahead at the frames of the transport's grid, mapped onto the audio
// clock by the reading. A start waits for its first steps: the transport is
// told it may roll only once they are placed, for the period they were placed
// for. While following, swing delays each odd step within its pair, so the bar
// keeps the transport's length. Free of any toolkit.
#include <cstdint>
#include <optional>
#include <string>

#include "audio/engine/device/jack_transport.h"
#include "sequencer/scheduler/followed_grid.h"

namespace norv {

struct State;
class StepScheduler;
class SequencerHost;

// What following needs of the transport.
class FollowedTransport {
public:
    virtual ~FollowedTransport() = default;
    virtual engine::TransportPosition position() = 0;
    // The steps for a start at transport frame `frame` are placed for a roll
    // beginning with the period whose output starts at `outputFrame`.
    virtual void readyForStart(std::int64_t frame, std::int64_t outputFrame) = 0;
};

class FollowedRun {
public:
    FollowedRun(State& state, StepScheduler& scheduler, SequencerHost& host, FollowedTransport& transport)
        : state_(state), scheduler_(scheduler), host_(host), transport_(transport) {}

    // One look at the transport. Returns a notice to show when the run had to
    // stop because what it followed has gone.
    std::optional<std::string> poll();
    // Forgets the last start prepared and the mapping (following ends or begins anew).
    void reset();
    // Play: a run stopped because its master left may follow again.
    void play();

    // The tempo followed, once the transport has been read.
    std::optional<double> followedBpm() const { return followedBpm_; }

    // Periods without a new reading, while playing, after which the transport counts as gone.
    static constexpr int kSilentPollsUntilGone = 40;

private:
    void prepareStart(const engine::TransportPosition& p, double now);
    void follow(const engine::TransportPosition& p, double now);
    // Places every step sounding before output frame `horizon`.
    void placeDueSteps(double horizon);
    bool masterGone(const engine::TransportPosition& p);
    bool playingWithMaster() const;
    std::string leaveWithoutMaster();

    State& state_;
    StepScheduler& scheduler_;
    SequencerHost& host_;
    FollowedTransport& transport_;
    FollowedGrid grid_;
    double sampleRate_ = 48000;
    bool mapped_ = false;
    std::int64_t offset_ = 0;  // output frame minus transport frame
    std::int64_t nextStep_ = 0;
    std::optional<std::int64_t> preparedStart_;
    bool masterSeen_ = false;
    bool leftByMaster_ = false;
    std::uint64_t lastPeriod_ = 0;
    int pollsWithoutReading_ = 0;
    std::optional<double> followedBpm_;
    std::int64_t lastRolledFrame_ = -1;
    double lastRolledTicks_ = -1;
};

// How far after a reading's period a start is placed: the look-ahead and a
// reading's age, in whole periods.
std::int64_t startLead(const engine::TransportPosition& p);

// From the step's grid frame to its sounding frame: an odd step of the
// pattern comes d × 0.33 × swing / 100 later, d being the step's length.
double swungFrame(double gridFrame, int patternStep, double stepFrames, double swingPercent);

}  // namespace norv
