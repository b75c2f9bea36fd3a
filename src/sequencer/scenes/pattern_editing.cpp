#include "sequencer/scenes/pattern_editing.h"

#include <algorithm>
#include <charconv>

#include "model/state.h"

namespace norv {

int gridRowCount(const State& s) { return s.audioBuffer ? static_cast<int>(s.slices.size()) : 0; }

void completePattern(State& s) {
    const int rows = gridRowCount(s);
    PatternMap& pattern = *s.sequencerPattern;
    auto rowIt = pattern.begin();
    for (int p = 0; p < rows; ++p) {
        rowIt = pattern.try_emplace(rowIt, p);
        StepRow& row = rowIt->second;
        ++rowIt;
        // Each hint is the entry after the previous step, so a complete row
        // costs one comparison per step.
        auto stepIt = row.begin();
        for (int step = 0; step < s.stepCount; ++step) {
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
    StepState& cell = (*s.sequencerPattern)[row][step];
    cell = nextStepState(cell);
    return cell;
}

namespace {

bool toggleFlag(FlagMap& flags, int row) {
    bool& flag = flags[row];
    flag = !flag;
    return flag;
}

}  // namespace

bool toggleMute(State& s, int row) { return toggleFlag(*s.sequencerMute, row); }
bool toggleSolo(State& s, int row) { return toggleFlag(*s.sequencerSolo, row); }

Audibility::Audibility(const State& s) : Audibility(*s.sequencerMute, *s.sequencerSolo) {}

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
    s.stepCount = count;
    s.scenes.at(s.currentScene).stepCount = count;
    if (s.sequencerPosition >= count) s.sequencerPosition = 0;
}

bool applyTempoText(State& s, std::string_view text) {
    int bpm = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, bpm);
    if (error != std::errc() || last != end || bpm < kMinBpm || bpm > kMaxBpm) return false;
    s.bpm = bpm;
    s.scenes.at(s.currentScene).bpm = bpm;
    return true;
}

void clearShownRows(State& s, int sceneIdx) {
    const bool current = sceneIdx == s.currentScene;
    PatternMap& pattern = current ? *s.sequencerPattern : *s.scenes.at(sceneIdx).pattern;
    const int steps = current ? s.stepCount : s.scenes.at(sceneIdx).stepCount;
    const int rows = gridRowCount(s);
    for (int p = 0; p < rows; ++p) {
        StepRow& row = pattern[p];
        row.clear();
        for (int step = 0; step < steps; ++step) row.emplace_hint(row.end(), step, StepState::Empty);
    }
}

}  // namespace norv
