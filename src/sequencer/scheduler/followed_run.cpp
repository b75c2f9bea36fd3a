#include "sequencer/scheduler/followed_run.h"

#include <algorithm>
#include <cmath>

#include "model/state.h"
#include "sequencer/scheduler/step_scheduler.h"
#include "sequencer/scheduler/timeline.h"

namespace norv {
namespace {

using Motion = engine::TransportPosition::Motion;

}  // namespace

std::int64_t startLead(const engine::TransportPosition& p) {
    const double periods = std::ceil((kLookaheadSeconds + kScheduleIntervalMs / 1000.0) * p.sampleRate / p.frames);
    return static_cast<std::int64_t>(periods + 1) * p.frames;
}

double swungFrame(double gridFrame, int patternStep, double stepFrames, double swingPercent) {
    return patternStep % 2 != 0 ? gridFrame + stepFrames * 0.33 * swingPercent / 100.0 : gridFrame;
}

void FollowedRun::reset() {
    mapped_ = false;
    preparedStart_.reset();
    masterSeen_ = false;
    pollsWithoutReading_ = 0;
}

std::optional<std::string> FollowedRun::poll() {
    const engine::TransportPosition p = transport_.position();
    if (p.period == lastPeriod_) {
        if (state_.isSequencerPlaying && scheduler_.following() && ++pollsWithoutReading_ >= kSilentPollsUntilGone) {
            scheduler_.stop();
            reset();
            return "JACK transport: the server stopped answering";
        }
        return std::nullopt;
    }
    lastPeriod_ = p.period;
    pollsWithoutReading_ = 0;
    if (!p.known || p.outputFrame < 0 || p.sampleRate <= 0) return std::nullopt;
    sampleRate_ = p.sampleRate;
    followedBpm_ = p.bbt && p.bpm > 0 ? p.bpm : currentSceneOf(state_).bpm;
    const double now = host_.audioTime();
    switch (p.motion) {
    case Motion::Stopped:
        leftByMaster_ = false;
        preparedStart_.reset();
        mapped_ = false;
        if (state_.isSequencerPlaying && scheduler_.following()) scheduler_.stop();
        return std::nullopt;
    case Motion::Starting:
        // A master that leaves moves the transport as it goes.
        if (playingWithMaster() && !p.bbt) return leaveWithoutMaster();
        if (leftByMaster_) transport_.readyForStart(p.frame, p.outputFrame);  // holds nobody up
        else if (preparedStart_ != p.frame) prepareStart(p, now);
        return std::nullopt;
    case Motion::Rolling:
        preparedStart_.reset();
        if (leftByMaster_) return std::nullopt;
        if (playingWithMaster() && masterGone(p)) return leaveWithoutMaster();
        follow(p, now);
        return std::nullopt;
    }
    return std::nullopt;
}

bool FollowedRun::playingWithMaster() const {
    return masterSeen_ && state_.isSequencerPlaying && scheduler_.following();
}

// The run a master left stays stopped until the transport stops or Play is pressed.
std::string FollowedRun::leaveWithoutMaster() {
    scheduler_.stop();
    reset();
    leftByMaster_ = true;
    return "JACK transport: the timebase master has gone";
}

void FollowedRun::play() { leftByMaster_ = false; }

// A master that leaves takes its bar/beat/tick with it, or leaves the last it
// published standing while the frames roll on.
bool FollowedRun::masterGone(const engine::TransportPosition& p) {
    const bool standing = p.bbt && p.frame > lastRolledFrame_ && p.absoluteTicks() == lastRolledTicks_;
    lastRolledFrame_ = p.frame;
    lastRolledTicks_ = p.absoluteTicks();
    return !p.bbt || standing;
}

void FollowedRun::prepareStart(const engine::TransportPosition& p, double now) {
    host_.retractStepsNotBegun();
    grid_ = FollowedGrid{};
    grid_.observe(p, currentSceneOf(state_).bpm);
    masterSeen_ = p.bbt;
    const std::int64_t rollAt = p.outputFrame + startLead(p);
    offset_ = rollAt - p.frame;
    mapped_ = true;
    scheduler_.beginFollowing();
    nextStep_ = grid_.firstStepFrom(static_cast<double>(p.frame));
    // The steps of the roll's first look-ahead, however far off it begins.
    placeDueSteps(std::max(now * sampleRate_, static_cast<double>(rollAt)) + kLookaheadSeconds * sampleRate_);
    preparedStart_ = p.frame;
    transport_.readyForStart(p.frame, rollAt);
}

void FollowedRun::follow(const engine::TransportPosition& p, double now) {
    const bool continued = grid_.observe(p, currentSceneOf(state_).bpm);
    masterSeen_ = masterSeen_ || p.bbt;
    const std::int64_t offset = p.outputFrame - p.frame;
    const bool wasPlaying = state_.isSequencerPlaying && scheduler_.following();
    if (!wasPlaying) scheduler_.beginFollowing();
    if (!wasPlaying || !mapped_ || !continued || offset != offset_) {
        // A roll not prepared for, another tempo or a jump of either clock:
        // the steps not begun are placed again from this reading.
        // A step placed for now has begun and stays: the next one comes after it.
        const double from = now * sampleRate_ + (wasPlaying && mapped_ ? 0.5 : 0.0);
        host_.retractStepsNotBegun();
        offset_ = offset;
        mapped_ = true;
        nextStep_ = grid_.firstStepFrom(from - static_cast<double>(offset_));
    }
    placeDueSteps((now + kLookaheadSeconds) * sampleRate_);
}

void FollowedRun::placeDueSteps(double horizon) {
    for (;;) {
        const double stepFrames = grid_.stepFrames();
        const PatternPlace place = patternPlace(nextStep_, grid_.stepsPerBar(), currentSceneOf(state_).stepCount);
        const double frame =
            swungFrame(grid_.frameOfStep(nextStep_), place.step, stepFrames, state_.swingAmount) + offset_;
        // On a whole frame of the output clock, so the start cannot round away from it.
        const double sounding = std::round(frame);
        if (sounding >= horizon) return;
        scheduler_.placeFollowedStep(place.step, sounding / sampleRate_, stepFrames / sampleRate_, place.cycleStart);
        ++nextStep_;
    }
}

}  // namespace norv
