/*
 * Places the pattern's steps at audio times shortly before they sound. In a run of its own, a
 * repeating timer pass places what falls within the look-ahead, timed by the scene's tempo or by
 * grid_ when there is one. In a following run there are no passes: the caller hands in each step
 * with its time. Both ways share the row lookup, the scene change at a cycle's start and the run
 * number, which makes timers left over from an earlier run do nothing.
 */
#include "sequencer/scheduler/step_scheduler.h"

#include <algorithm>
#include <utility>

#include "model/state.h"
#include "sequencer/clock/clock_out.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/scheduler/timeline.h"

namespace norv {

// The flag alone is not enough: after a stop and a quick restart it is true again, while a timer
// from run 3 must not act in run 4.
bool StepScheduler::going(std::uint64_t run) const { return state_.isSequencerPlaying && run == run_; }

void StepScheduler::at(double time, double now, std::uint64_t run, std::function<void()> action) {
    host_.startTimer(std::max(0.0, (time - now) * 1000.0), [this, run, action = std::move(action)] {
        if (going(run)) action();
    });
}

bool StepScheduler::beginRun(bool following, std::optional<int> songPosition) {
    if (state_.isSequencerPlaying) return false;
    host_.prepareOutput();
    ++run_;
    state_.isSequencerPlaying = true;
    // A song position of 37 in a 16-step scene starts at step 5.
    state_.sequencerPosition = songPosition ? *songPosition % currentSceneOf(state_).stepCount : 0;
    cycleEnded_ = false;
    songPosition_ = songPosition;
    placed_ = 0;
    gridBegun_ = false;
    following_ = following;
    host_.runningChanged(true);
    return true;
}

void StepScheduler::start(std::optional<double> at) { begin(std::nullopt, at); }

void StepScheduler::startFrom(int songPosition) { begin(songPosition, std::nullopt); }

void StepScheduler::begin(std::optional<int> songPosition, std::optional<double> at) {
    if (!beginRun(false, songPosition)) return;
    nextStepTime_ = gridTime_ = at.value_or(host_.audioTime());
    pass(run_);
}

void StepScheduler::beginFollowing() { beginRun(true, std::nullopt); }

// The caller chooses step and time, so a cycle start is handled before the step is looked up and
// the step comes from the new scene. Unlike pass, this tells neither listener_ nor
// host_.stepPlaced.
void StepScheduler::placeFollowedStep(int step, double t, double stepLength, bool cycleStart) {
    if (!state_.isSequencerPlaying || !following_) return;
    const double now = host_.audioTime();
    nextStepTime_ = t;
    if (cycleStart) beginCycle(now, t);
    scheduleStep(step, t, stepLength);
    at(t, now, run_, [this, step] { host_.showPlayingStep(step); });
    state_.sequencerPosition = (step + 1) % currentSceneOf(state_).stepCount;
}

void StepScheduler::stop() {
    state_.isSequencerPlaying = false;
    state_.sequencerPosition = 0;
    state_.scenePlaybackQueue.clear();
    state_.scenePlaybackIndex = 0;
    if (passTimer_) host_.cancelTimer(*passTimer_);
    passTimer_.reset();
    following_ = false;
    host_.silenceFlamHitsNotBegun();
    if (listener_) listener_->runEnds(host_.audioTime());
    host_.runningChanged(false);
    host_.showPlayingStep(std::nullopt);
}

void StepScheduler::pass(std::uint64_t run) {
    if (!going(run)) return;
    // First, so a step that fails to start cannot end the run's passes.
    passTimer_ = host_.startTimer(kScheduleIntervalMs, [this, run] { pass(run); });
    const double now = host_.audioTime();
    for (std::optional<double> due = dueTime(); due && *due < now + kLookaheadSeconds; due = dueTime()) {
        // Grid steps before the due time are told now, while the old scene's tempo still holds.
        // One exactly at the due time is left until after a scene change, so it gets the new
        // tempo.
        placeOwnGridBefore(*due);
        // The scene change is decided and made before the next cycle's first
        // step is placed, so that step is the new scene's, at its tempo; a
        // scene asked for once the look-ahead has reached the boundary waits
        // for the cycle after.
        if (std::exchange(cycleEnded_, false)) beginCycle(now, *due);
        const double stepLength = grid_ ? grid_->stepLength() : stepSeconds(currentSceneOf(state_).bpm);
        const int step = state_.sequencerPosition;
        if (grid_) tellGrid(grid_->stepTime(placed_).value_or(*due), stepLength);
        scheduleStep(step, *due, stepLength);
        at(*due, now, run, [this, step] { host_.showPlayingStep(step); });
        const double interval = intervalAfterStep(step, stepLength, state_.swingAmount);
        // The first step is reported as 0. placed_ grows after tellGrid has used it, because
        // dueTime then looks up the following step by it.
        host_.stepPlaced(placed_++, *due, interval);
        // Added to the planned time, not to now, so a late timer does not shift the steps after
        // it.
        nextStepTime_ += interval;
        const int next = (step + 1) % currentSceneOf(state_).stepCount;
        cycleEnded_ = next == 0;
        state_.sequencerPosition = next;
    }
    // A step delayed by swing may lie beyond the look-ahead while its grid step lies within it;
    // that grid step is told here.
    placeOwnGridBefore(now + kLookaheadSeconds);
}

// Without swing the grid's steps are the steps themselves; with it the
// steps part from the grid, which keeps the tempo.
void StepScheduler::placeOwnGridBefore(double until) {
    if (grid_) return;
    while (gridTime_ < until) {
        const double stepLength = stepSeconds(currentSceneOf(state_).bpm);
        tellGrid(gridTime_, stepLength);
        gridTime_ += stepLength;
    }
}

void StepScheduler::tellGrid(double time, double stepLength) {
    if (!listener_) return;
    // runBegins comes once per run, just before the first grid step and with that step's time.
    if (!std::exchange(gridBegun_, true)) listener_->runBegins(time, songPosition_);
    listener_->stepPlaced(time, stepLength);
}

std::optional<double> StepScheduler::dueTime() const {
    if (!grid_) return nextStepTime_;
    const std::optional<double> onGrid = grid_->stepTime(placed_);
    // When the grid gives no time for this step, the loop in pass ends and the next pass asks
    // again.
    if (!onGrid) return std::nullopt;
    return *onGrid + swingDelay(state_.sequencerPosition, grid_->stepLength(), state_.swingAmount);
}

void StepScheduler::scheduleStep(int step, double t, double stepLength) {
    const PatternMap& pattern = *currentPattern(state_);
    const Audibility audible(state_);  // read now: flag changes apply from this step on
    const int rows = gridRowCount(state_);
    for (int r = 0; r < rows; ++r) {
        auto row = pattern.find(r);
        if (row == pattern.end() || !audible(r)) continue;
        auto cell = row->second.find(step);
        if (cell == row->second.end()) continue;
        if (cell->second == StepState::Trigger)
            playTrigger(r, t);
        else if (cell->second == StepState::Flame)
            host_.playFlam(r, flamHitTimes(t, stepLength));
    }
}

void StepScheduler::playTrigger(int slice, double t) {
    // When the transport jumps or changes tempo, FollowedRun takes back the steps not yet begun
    // and places them again, so these slices must be retractable.
    if (following_) host_.placeRetractableSlice(slice, t);
    else host_.playSlice(slice, t);
}

void StepScheduler::beginCycle(double now, double due) {
    // This call advances a running chain, so it must be made once per cycle boundary. The scene is
    // loaded at once for the steps about to be placed, while the display waits until the cycle is
    // due.
    const std::optional<int> scene = sceneForNextCycle(state_);
    if (!scene) return;
    host_.loadSceneAtCycleStart(*scene);
    // Shown even if the run stops first: the record has the scene already.
    host_.startTimer(std::max(0.0, (due - now) * 1000.0), [&host = host_] { host.showLoadedScene(); });
}

}  // namespace norv
