#include "model/history.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <set>
#include <utility>

#include "model/changes.h"

namespace norv {
namespace {

// A project value and the mark it carries: equal marks, the same project as
// far as the saved mark is concerned.
struct Step {
    std::string name;
    ProjectValue value;
    std::uint64_t mark = 0;
};

// A dropped step is reported on the first drop and then after every this many.
constexpr int kDropsPerLogLine = 100;

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

class History {
public:
    HistoryHooks hooks;

    void keep(State& record) {
        record_ = &record;
        clear();
    }

    void edit(std::string_view name, const std::function<void()>& change, const EditOptions& options) {
        if (!record_ || depth_ > 0) return change();  // no history kept, or part of the edit under way
        ProjectValue before =
            captureProject(*record_, known_ ? &current_ : nullptr, known_ ? options.scope : EditScope::All);
        ++depth_;
        try {
            change();
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
        ProjectValue after = captureProject(*record_, &before, options.scope);
        known_ = true;
        if (after == before) {
            current_ = std::move(after);
            return;
        }
        const double now = nowMs();
        const bool merges = !options.gesture.empty() && options.gesture == gesture_ && !past_.empty() &&
                            (pointerHeld() || now - lastEditMs_ < kGestureBurstMs);
        const bool newSample = before.sample != after.sample;
        const bool wasUnsaved = unsaved();
        if (!merges) past_.push_back({std::string(name), std::move(before), mark_});
        future_.clear();
        gesture_ = options.gesture;
        lastEditMs_ = now;
        current_ = std::move(after);
        mark_ = ++lastMark_;
        trim(newSample);
        // A merged edit changes the step names only when it makes the project unsaved.
        if (!merges || !wasUnsaved) notify();
    }

    bool undo() { return travel(past_, future_); }
    bool redo() { return travel(future_, past_); }

    const std::deque<Step>& past() const { return past_; }
    const std::deque<Step>& future() const { return future_; }
    bool unsaved() const { return mark_ != savedMark_; }
    void markSaved(std::uint64_t mark) {
        savedMark_ = mark;
        notify();
    }
    std::uint64_t mark() const { return mark_; }
    void endGesture() { gesture_.clear(); }

    void clear() {
        past_.clear();
        future_.clear();
        known_ = false;
        gesture_.clear();
        mark_ = savedMark_ = ++lastMark_;
        notify();
    }

    std::size_t bytes() const {
        std::size_t total = 0;
        std::set<const engine::AudioBuffer*> samples;
        const ProjectValue* previous = nullptr;
        auto add = [&](const ProjectValue& value) {
            total += bytesBeyond(value, previous);
            previous = &value;
            if (value.sample && samples.insert(value.sample.get()).second && hooks.sampleBytes)
                total += hooks.sampleBytes(*value.sample);
        };
        for (const Step& step : past_) add(step.value);
        if (known_) add(current_);
        for (auto it = future_.rbegin(); it != future_.rend(); ++it) add(it->value);
        return total;
    }

private:
    double nowMs() const { return hooks.nowMs ? hooks.nowMs() : steadyMs(); }
    bool pointerHeld() const { return hooks.pointerHeld && hooks.pointerHeld(); }
    void notify() const {
        if (hooks.changed) hooks.changed();
    }

    // Puts back the latest step of `from`; the value it replaces becomes the
    // latest of `to`, under the same name.
    bool travel(std::deque<Step>& from, std::deque<Step>& to) {
        if (from.empty() || !record_) return false;
        Step step = std::move(from.back());
        from.pop_back();
        current_.editingSlice = slicePosition(*record_, record_->selectedSliceForEditing);
        to.push_back({step.name, std::move(current_), mark_});
        putBack(std::move(step), to.back().value);
        return true;
    }

    // Makes `step` the current value; `was` is the one it replaces.
    void putBack(Step step, const ProjectValue& was) {
        current_ = std::move(step.value);
        mark_ = step.mark;
        known_ = true;
        gesture_.clear();
        restoreProject(*record_, current_);
        // Views that echo the value they show back into the record meanwhile
        // make no step of their own.
        ++depth_;
        if (hooks.restored) hooks.restored(was, current_);
        announceDifferences(was, current_);
        --depth_;
        notify();
    }

    static void announceDifferences(const ProjectValue& was, const ProjectValue& now) {
        const bool sample = was.sample != now.sample || was.peaks != now.peaks || was.sampleName != now.sampleName;
        if (sample)
            announce(Change::SampleReplaced);
        else
            announce(Change::SlicesReplaced);
        if (sample || was.scenes != now.scenes || was.currentScene != now.currentScene ||
            was.swingAmount != now.swingAmount) {
            announce(Change::Scene);
            announce(Change::Pattern);
        }
        if (was.effects != now.effects) announce(Change::Effects);
        if (was.masterVolume != now.masterVolume) announce(Change::MasterVolume);
    }

    // The oldest steps go first: past the step bound, and while the steps
    // hold more samples than the bound allows.
    void trim(bool newSample) {
        int dropped = 0;
        while (static_cast<int>(past_.size()) > kHistoryMaxSteps) {
            past_.pop_front();
            ++dropped;
        }
        while (newSample && samplesBesidesCurrent() > kHistoryMaxSamples) {
            if (!past_.empty())
                past_.pop_front();
            else
                future_.pop_front();
            ++dropped;
        }
        if (dropped == 0) return;
        const bool report = droppedSinceLog_ == 0 || droppedSinceLog_ + dropped >= kDropsPerLogLine;
        droppedSinceLog_ = report ? 1 : droppedSinceLog_ + dropped;
        if (report && hooks.log)
            hooks.log("History: dropped " + std::to_string(dropped) + " oldest step(s); " +
                      std::to_string(past_.size() + future_.size()) + " steps hold " +
                      std::to_string(bytes() / 1024) + " KiB");
    }

    int samplesBesidesCurrent() const {
        std::set<const engine::AudioBuffer*> samples;
        for (const auto* steps : {&past_, &future_})
            for (const Step& step : *steps)
                if (step.value.sample && step.value.sample != current_.sample) samples.insert(step.value.sample.get());
        return static_cast<int>(samples.size());
    }

    State* record_ = nullptr;  // whose project the steps hold
    std::deque<Step> past_;    // the project before each step, oldest first
    std::deque<Step> future_;  // the project after each undone step, next redo last
    ProjectValue current_;
    bool known_ = false;  // whether current_ was taken yet
    std::uint64_t mark_ = 0, savedMark_ = 0, lastMark_ = 0;
    std::string gesture_;
    double lastEditMs_ = 0;
    int depth_ = 0;
    int droppedSinceLog_ = 0;
};

History& history() {
    static History instance;
    return instance;
}

}  // namespace

void setHistoryHooks(HistoryHooks hooks) { history().hooks = std::move(hooks); }
void keepHistoryOf(State& record) { history().keep(record); }

void edit(std::string_view name, const std::function<void()>& change, const EditOptions& options) {
    history().edit(name, change, options);
}

void endGesture() { history().endGesture(); }
bool undo() { return history().undo(); }
bool redo() { return history().redo(); }

std::optional<std::string> undoStepName() {
    if (history().past().empty()) return std::nullopt;
    return history().past().back().name;
}

std::optional<std::string> redoStepName() {
    if (history().future().empty()) return std::nullopt;
    return history().future().back().name;
}

int undoStepCount() { return static_cast<int>(history().past().size()); }
int redoStepCount() { return static_cast<int>(history().future().size()); }
bool hasUnsavedChanges() { return history().unsaved(); }
void markProjectSaved() { history().markSaved(history().mark()); }
std::uint64_t projectMark() { return history().mark(); }
void markProjectSaved(std::uint64_t mark) { history().markSaved(mark); }
void clearHistory() { history().clear(); }
std::size_t historyBytes() { return history().bytes(); }

}  // namespace norv
