#pragma once
// The edit history and its one door. Every edit the user makes to the project
// runs through `edit`: it takes the project of the record it keeps as it
// stands, runs the change (which changes the record and announces what
// changed, as every editor operation does), takes the project again and keeps the one before as a
// step named for the edit. Undo and redo put a whole value back and announce
// what it changed. A gesture (a drag, a slider held, a burst of wheel or arrow
// steps less than 500 ms apart) is one step: its edits share a gesture key.
// User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/project_value.h"

namespace norv {

inline constexpr int kHistoryMaxSteps = 500;
// Samples the history keeps besides the current one.
inline constexpr int kHistoryMaxSamples = 2;
// Edits of one gesture key closer than this in time make one step.
inline constexpr double kGestureBurstMs = 500;

struct EditOptions {
    EditScope scope = EditScope::All;
    // Edits with the same non-empty key in a row merge into one step while
    // the gesture lasts (a pointer button held, or the burst's pace).
    std::string_view gesture = {};
};

// What the history needs from the layers above it.
struct HistoryHooks {
    // After a value was put back, before its changes are announced: what
    // sounds follows the project (no voice of a slice that went).
    std::function<void(const ProjectValue& before, const ProjectValue& after)> restored;
    // Whether a pointer button is held: a gesture lasts while it is.
    std::function<bool()> pointerHeld;
    // Monotonic milliseconds.
    std::function<double()> nowMs;
    // The memory of a sample's frames, for the history's report.
    std::function<std::size_t(const engine::AudioBuffer&)> sampleBytes;
    // A line for the diagnostic log.
    std::function<void(const std::string&)> log;
    // The steps, their names or the saved mark changed.
    std::function<void()> changed;
};
void setHistoryHooks(HistoryHooks hooks);

// The record whose project the history keeps: edits of it make steps, undo
// and redo put values back into it. Forgets every step. Until it is given,
// an edit just runs its change.
void keepHistoryOf(State& record);

void edit(std::string_view name, const std::function<void()>& change, const EditOptions& options = {});
// Ends the gesture under way: the next edit is a step of its own.
void endGesture();

bool undo();
bool redo();
// The names of the steps undo and redo would take, none when there are none.
std::optional<std::string> undoStepName();
std::optional<std::string> redoStepName();
int undoStepCount();
int redoStepCount();

// Changes since the project was last saved or loaded.
bool hasUnsavedChanges();
// The project as it stands now is the saved one.
void markProjectSaved();
// A mark of the project as it stands, for a save that finishes later: the
// project with that mark is the saved one (an undo back to it is unchanged).
std::uint64_t projectMark();
void markProjectSaved(std::uint64_t mark);
// Forgets every step (a new program start; tests).
void clearHistory();

// What the steps hold, the current value included, counting shared parts once.
std::size_t historyBytes();

}  // namespace norv
