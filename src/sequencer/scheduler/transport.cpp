/*
 * Joins the step scheduler to the program's audio, timers and signals. Host answers the
 * scheduler's requests with Qt timers, placed hits and signals of SequencerTransport; Run owns
 * Host, the scheduler and the two synchronisers, which refer to one another. A start goes to the
 * JACK side first and reaches the scheduler from here only if JACK has no role. MIDI messages
 * enter through a handler that lives exactly as long as the transport object.
 */
#include "sequencer/scheduler/transport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>

#include <cmath>
#include <span>
#include <unordered_map>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "audio/placed_hits.h"
#include "audio/sound_target.h"
#include "playing/slice_playing.h"
#include "model/state.h"
#include "input/midi/midi_input.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/scheduler/jack_sync.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/scheduler/step_scheduler.h"
#include "sequencer/scheduler/timeline.h"

namespace norv {

// Timers are QObject timers of the host itself, so a pending one can be
// cancelled by its id.
class SequencerTransport::Host : public QObject, public SequencerHost {
public:
    explicit Host(SequencerTransport& transport) : transport_(transport) {}

    void prepareOutput() override {
        initAudioContext();
        resumeAudioContext();
    }
    double audioTime() override { return initAudioContext().currentTime(); }

    TimerId startTimer(double delayMs, std::function<void()> due) override {
        // A QObject timer repeats, so timerEvent has to kill it at its first firing. The delay is
        // rounded to whole milliseconds: 12.4 becomes 12.
        const int id = QObject::startTimer(std::chrono::milliseconds(std::llround(delayMs)), Qt::PreciseTimer);
        pending_.emplace(id, std::move(due));
        return static_cast<TimerId>(id);
    }
    void cancelTimer(TimerId id) override {
        killTimer(static_cast<int>(id));
        // Also frees what the callback captured; an id that is no longer pending erases nothing.
        pending_.erase(static_cast<int>(id));
    }

    void playSlice(int slice, double when) override { norv::playSlice(slice, std::nullopt, when); }
    void playFlam(int slice, const std::array<double, 3>& hits) override {
        placeSliceHits(flamHits_, SoundTarget::live(), slice, hits);
    }
    void silenceFlamHitsNotBegun() override { flamHits_.silenceNotBegun(SoundTarget::live()); }
    // Steps placed here are remembered in followedSteps_, apart from the flam hits, so
    // retractStepsNotBegun can silence both kinds. Steps placed through playSlice are not
    // remembered and cannot be taken back. The span covers the one local time and is good only
    // during the call.
    void placeRetractableSlice(int slice, double when) override {
        placeSliceHits(followedSteps_, SoundTarget::live(), slice, std::span<const double>(&when, 1));
    }
    void retractStepsNotBegun() override {
        silenceFlamHitsNotBegun();
        followedSteps_.silenceNotBegun(SoundTarget::live());
    }
    void stepPlaced(std::int64_t count, double t, double interval) override {
        // Null until Run's constructor has made the JACK side and handed it over.
        if (sync_) sync_->stepPlaced(count, t, interval);
    }
    void setSync(JackSync* sync) { sync_ = sync; }
    void showPlayingStep(std::optional<int> step) override { emit transport_.playingStepChanged(step.value_or(-1)); }
    void loadSceneAtCycleStart(int scene) override { makeSceneCurrent(state, scene); }
    void showLoadedScene() override { showCurrentScene(); }
    void runningChanged(bool running) override { emit transport_.runningChanged(running); }

protected:
    void timerEvent(QTimerEvent* event) override {
        killTimer(event->timerId());
        auto entry = pending_.find(event->timerId());
        if (entry == pending_.end()) return;
        // Moved out and erased before the call, because the callback may start or cancel timers:
        // that changes pending_, could invalidate the entry, and could even reuse the id just
        // freed.
        std::function<void()> due = std::move(entry->second);
        pending_.erase(entry);
        due();
    }

private:
    SequencerTransport& transport_;
    std::unordered_map<int, std::function<void()>> pending_;
    PlacedHits flamHits_;
    PlacedHits followedSteps_;
    JackSync* sync_ = nullptr;
};

// Members are built in the order declared, and the order matters: the scheduler refers to host,
// and clock and sync refer to the scheduler. Host needs sync in turn, which exists last, so it
// gets a pointer in the constructor's body.
struct SequencerTransport::Run {
    explicit Run(SequencerTransport& transport)
        : host(transport), scheduler(state, host),
          clock(scheduler, &outputJackHost, [this] { return host.audioTime(); },
                [] { return stepSeconds(currentSceneOf(state).bpm); }, nullptr),
          sync(scheduler, host, &transport) {
        host.setSync(&sync);
    }
    Host host;
    StepScheduler scheduler;
    MidiClockSync clock;
    JackSync sync;
};

// Lives as long as the application object.
SequencerTransport::SequencerTransport()
    : QObject(QCoreApplication::instance()), run_(std::make_unique<Run>(*this)) {
    // The handler captures this object, so it must not outlive it; the destructor takes it away.
    setMidiClockHandler([this](std::span<const unsigned char> message, std::optional<double> when) {
        run_->clock.receive(message, when);
    });
    connect(&run_->sync, &JackSync::followingChanged, this, &SequencerTransport::followingChanged);
    connect(&run_->sync, &JackSync::notice, this, &SequencerTransport::syncNotice);
}

// Runs before run_ is destroyed, so no message reaches a clock that is gone.
SequencerTransport::~SequencerTransport() { setMidiClockHandler(nullptr); }

SequencerTransport& SequencerTransport::instance() {
    static QPointer<SequencerTransport> transport;
    if (!transport) transport = new SequencerTransport;
    return *transport;
}

// Goes straight to the scheduler, without clearing the notice or starting the JACK transport as
// start does.
void SequencerTransport::startFrom(int songPosition) { run_->scheduler.startFrom(songPosition); }
MidiClockSync& SequencerTransport::midiClock() { return run_->clock; }

void SequencerTransport::start() {
    if (state.isSequencerPlaying) return;
    emit syncNotice(QString());
    JackSync& sync = run_->sync;
    // Called before the role is read, so a role that changes during this call decides who begins
    // the run.
    sync.startTransport();
    // With JACK, the run begins where the transport rolls.
    if (sync.role() == JackSync::Role::None) run_->scheduler.start();
}

void SequencerTransport::stop() {
    // Both are stopped whatever the role, the scheduler first, so the run has ended here before
    // the JACK side is told.
    run_->scheduler.stop();
    run_->sync.stopTransport();
}

bool SequencerTransport::following() const { return run_->sync.role() == JackSync::Role::Follower; }
std::optional<double> SequencerTransport::followedBpm() const { return run_->sync.followedBpm(); }

void startSequencer() { SequencerTransport::instance().start(); }
void stopSequencer() { SequencerTransport::instance().stop(); }

}  // namespace norv
