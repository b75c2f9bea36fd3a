#pragma once
// The eight scenes as operations over the record: which one is current, which
// is queued, copies between them and the scene chain's order. The current
// pattern, mute and solo maps are the current scene's own maps; the step count
// and tempo are copies that the controls write to both places.
#include <optional>
#include <vector>

namespace norv {

struct Scene;
struct State;

inline constexpr int kSceneCount = 8;

// A scene is filled when any step of any row is not "empty": steps beyond its
// step count, rows without a slice and muted rows count too.
bool sceneFilled(const Scene& scene);

// Indices of the filled scenes, ascending.
std::vector<int> filledScenes(const State& s);

// Makes a scene current (the grid and the sequencer take its pattern, flags,
// step count and tempo) with no scene left queued; a next step beyond its step
// count goes back to 0. The scene's pattern is then completed for the shown
// rows.
void makeSceneCurrent(State& s, int sceneIdx);

// How a scene button looks, the first case that applies.
enum class SceneLook { Current, Pending, Filled, Empty };
SceneLook sceneLook(const State& s, int sceneIdx);

// Copies the current scene onto `target` as an independent deep copy; false
// (nothing done) when `target` is the current scene.
bool copyCurrentSceneTo(State& s, int target);

// What asking for a scene does: nothing for the current scene, a change at
// once while the sequencer is stopped (the caller loads it), otherwise the
// scene is queued for the end of the running cycle, replacing any queued one.
enum class SceneRequest { Ignored, LoadNow, Queued };
SceneRequest requestScene(State& s, int sceneIdx);

// The scene a cycle end makes current at the next cycle, if any: the chain's
// next entry when the chain runs (advancing it), otherwise the queued scene.
std::optional<int> sceneForNextCycle(State& s);

}  // namespace norv
