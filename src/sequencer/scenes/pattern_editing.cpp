/*
 * Edits the record's patterns, flags, step count and tempo in place. Patterns are nested ordered
 * maps, row to step to state, which may lack entries, so completePattern fills the shown part
 * while the toggles create what they touch.
 */
#include "sequencer/scenes/pattern_editing.h"

#include <algorithm>
#include <charconv>

#include "model/state.h"

namespace norv {

int gridRowCount(const State& s) { return s.audioBuffer ? static_cast<int>(s.slices.size()) : 0; }

void completePattern(State& s) {
    const int rows = gridRowCount(s);
    PatternMap& pattern = *currentPattern(s);
    auto rowIt = pattern.begin();
    for (int p = 0; p < rows; ++p) {
        // Returns the existing row or the new one, so stored steps survive.
        rowIt = pattern.try_emplace(rowIt, p);
        StepRow& row = rowIt->second;
        ++rowIt;
        // Each hint is the entry after the previous step, so a complete row
        // costs one comparison per step.
        auto stepIt = row.begin();
        for (int step = 0; step < currentSceneOf(s).stepCount; ++step) {
            stepIt = row.try_emplace(stepIt, step, StepState::Empty);
            ++stepIt;
        }
    }
}

StepState nextStepState(StepState current) {
    switch (current) {
    case StepState::Empty: return StepState::Trigger;
    case StepState::Trigger: return StepState::Flame;
    default: return StepState::Empty;
    }
}

StepState cycleStep(State& s, int row, int step) {
    StepState& cell = (*currentPattern(s))[row][step];
    cell = nextStepState(cell);
    return cell;
}

namespace {

bool toggleFlag(FlagMap& flags, int row) {
    // A missing flag is created as off, so its first flip turns it on.
    bool& flag = flags[row];
    flag = !flag;
    return flag;
}

}  // namespace

bool toggleMute(State& s, int row) { return toggleFlag(*currentMute(s), row); }
bool toggleSolo(State& s, int row) { return toggleFlag(*currentSolo(s), row); }

// Keeps references to the scene's maps, which must outlive this object; whether a solo is on is
// settled here and does not follow later changes.
Audibility::Audibility(const State& s) : Audibility(*currentMute(s), *currentSolo(s)) {}

Audibility::Audibility(const FlagMap& mute, const FlagMap& solo)
    : mute_(mute),
      solo_(solo),
      soloOn_(std::any_of(solo_.begin(), solo_.end(), [](const auto& entry) { return entry.second; })) {}

bool Audibility::operator()(int row) const {
    if (flagAt(mute_, row)) return false;
    return !soloOn_ || flagAt(solo_, row);
}

bool rowAudible(const State& s, int row) { return Audibility(s)(row); }

void setStepCount(State& s, int count) {
    currentSceneOf(s).stepCount = count;
    // Going from 32 to 16 steps sends position 20 to 0 but leaves 15 alone.
    if (s.sequencerPosition >= count) s.sequencerPosition = 0;
}

bool applyTempoText(State& s, std::string_view text) {
    int bpm = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, bpm);
    // The whole text must be consumed: "120" passes, while "120.5", "120 " and an empty text are
    // refused and leave the tempo as it was.
    if (error != std::errc() || last != end || bpm < kMinBpm || bpm > kMaxBpm) return false;
    setTempo(s, bpm);
    return true;
}

void clearShownRows(State& s, int sceneIdx) {
    Scene& scene = s.scenes.at(sceneIdx);
    PatternMap& pattern = *scene.pattern;
    const int steps = scene.stepCount;
    const int rows = gridRowCount(s);
    for (int p = 0; p < rows; ++p) {
        StepRow& row = pattern[p];
        row.clear();
        // Steps come in ascending order into an emptied row, so the end is the right hint each
        // time.
        for (int step = 0; step < steps; ++step) row.emplace_hint(row.end(), step, StepState::Empty);
    }
}

}  // namespace norv
