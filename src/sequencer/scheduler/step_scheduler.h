#pragma once
// The sequencer's run: a chain of scheduling passes that place every step and
// every flam hit a short look-ahead in advance on the audio clock, at times
// found by adding exact intervals to the previous step's time (never by
// reading the clock), plus the one-shot timers for the position glow and for
// showing the scene a cycle begins with. Free of any toolkit: the clock, the timers and the
// voices come from a host, so the whole time line runs in tests without a
// device or real timers.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace norv {

struct State;
class BeatGridListener;

// Where the steps fall while the sequencer follows a clock from outside.
class FollowedStepTimes {
public:
    virtual ~FollowedStepTimes() = default;
    // The unswung time of the run's step n (0 its first), or none while the
    // clock cannot tell it yet.
    virtual std::optional<double> stepTime(std::int64_t n) const = 0;
    // A step's length at the followed tempo.
    virtual double stepLength() const = 0;
};

// What the scheduler needs of the program around it.
class SequencerHost {
public:
    using TimerId = std::uint64_t;
    virtual ~SequencerHost() = default;

    // Creates the output if needed and lets its clock run.
    virtual void prepareOutput() = 0;
    // The output's clock, in seconds.
    virtual double audioTime() = 0;
    // A one-shot timer: `due` runs on this thread after `delayMs`.
    virtual TimerId startTimer(double delayMs, std::function<void()> due) = 0;
    virtual void cancelTimer(TimerId id) = 0;
    // Starts a voice of the slice at audio time `when`.
    virtual void playSlice(int slice, double when) = 0;
    // Places the three hits of a flam of the slice at their audio times, each
    // cutting the one before it as it begins.
    virtual void playFlam(int slice, const std::array<double, 3>& hits) = 0;
    // The flam hits placed that have not begun yet are never heard.
    virtual void silenceFlamHitsNotBegun() = 0;
    // While following a transport, steps are placed so that the ones not
    // begun can be taken back when the transport jumps.
    virtual void placeRetractableSlice(int slice, double when) { playSlice(slice, when); }
    virtual void retractStepsNotBegun() { silenceFlamHitsNotBegun(); }
    // Moves the playing-position glow to `step`, or removes it.
    virtual void showPlayingStep(std::optional<int> step) = 0;
    // The scene chosen for the next cycle becomes current in the record as
    // that cycle's first step is placed, a look-ahead before it sounds.
    virtual void loadSceneAtCycleStart(int scene) = 0;
    // The scene loaded for a cycle is shown as the cycle's first step sounds.
    virtual void showLoadedScene() = 0;
    // The run's `count`th step (from 0) is placed at `t`, the next `interval`
    // seconds later: what a timebase master publishes.
    virtual void stepPlaced(std::int64_t count, double t, double interval) {
        (void)count, (void)t, (void)interval;
    }
    // A run started or stopped.
    virtual void runningChanged(bool running) = 0;
};

class StepScheduler {
public:
    StepScheduler(State& state, SequencerHost& host) : state_(state), host_(host) {}

    // Starts a run at step 0, sounding at once or at audio time `at`; does
    // nothing while one runs.
    void start(std::optional<double> at = std::nullopt);
    // Starts a run `songPosition` sixteenths (steps) into the song, at that
    // step of the cycle, sounding at once.
    void startFrom(int songPosition);
    // Places the steps where `times` tells (null: by the sequencer's own
    // tempo and swing, from the start time on), which outlives its use.
    void follow(const FollowedStepTimes* times) { grid_ = times; }
    // Is told the beat grid of every run from now on (null: none is).
    void setBeatGridListener(BeatGridListener* listener) { listener_ = listener; }
    // Ends the run and the scene chain; the steps already placed on the audio
    // clock still sound, flam hits not begun do not, timers of the run do
    // nothing.
    void stop();
    // One scheduling pass of run `run`: every step due before the clock plus
    // the look-ahead is placed, then the next pass is set.
    void pass(std::uint64_t run);

    // Following a transport: the run is driven by step placements from
    // outside instead of its own passes. beginFollowing starts a run (does
    // nothing while one goes); placeFollowedStep places pattern step `step`
    // at audio time `t`, after the cycle's scene change when it begins one.
    void beginFollowing();
    void placeFollowedStep(int step, double t, double stepLength, bool cycleStart);
    bool following() const { return following_; }

    // Audio time of the next step to schedule.
    double nextStepTime() const { return nextStepTime_; }
    // The present run (0 before the first).
    std::uint64_t run() const { return run_; }

private:
    bool going(std::uint64_t run) const;
    // Starts a run of either kind; false while one goes.
    bool beginRun(bool following, std::optional<int> songPosition);
    // Sets a timer that acts only if its run still goes when it fires.
    void at(double time, double now, std::uint64_t run, std::function<void()> action);
    void begin(std::optional<int> songPosition, std::optional<double> at);
    // When the next step sounds, or none while a followed clock cannot tell.
    std::optional<double> dueTime() const;
    // The sequencer's own beat grid (without swing), told to the listener
    // up to `until`.
    void placeOwnGridBefore(double until);
    void tellGrid(double time, double stepLength);
    void scheduleStep(int step, double t, double stepLength);
    void playTrigger(int slice, double t);
    // Stores the current scene and loads the next cycle's scene, if any,
    // before the cycle's first step, due at `due`, is placed; it is shown as
    // that step sounds.
    void beginCycle(double now, double due);

    State& state_;
    SequencerHost& host_;
    std::uint64_t run_ = 0;
    double nextStepTime_ = 0;
    // The next step of the run's own grid without swing; the steps placed;
    // whether the listener was told the run began.
    double gridTime_ = 0;
    std::int64_t placed_ = 0;
    bool gridBegun_ = false;
    std::optional<int> songPosition_;
    const FollowedStepTimes* grid_ = nullptr;
    BeatGridListener* listener_ = nullptr;
    // The last step of a cycle was placed: the next step placed begins a cycle.
    bool cycleEnded_ = false;
    bool following_ = false;
    std::optional<SequencerHost::TimerId> passTimer_;
};

}  // namespace norv
