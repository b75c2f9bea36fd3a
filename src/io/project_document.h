#pragma once
// The project document ("project.json"): what a project archive holds beside
// the sample, as plain values; its JSON text; and the reading of an untrusted
// document, which checks every type and bounds every size before anything
// may enter the record. Plain C++, no Qt.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/state.h"

namespace norv {

// One of the eight scenes as the document holds it. The current scene's
// pattern and tempo are the document's `sequencerPattern` and `bpm`: its own
// `pattern` and `bpm` are neither written nor used.
struct SceneDocument {
    PatternMap pattern;
    FlagMap mute;
    FlagMap solo;
    int stepCount = 16;
    double bpm = 120;
    bool operator==(const SceneDocument&) const = default;
};

struct ProjectDocument {
    std::string audioFileName;  // the sample's name as the sample panel showed it
    double bpm = 120;
    double swingAmount = 0;
    std::vector<Slice> slices;  // `expanded` is not stored
    PatternMap sequencerPattern;
    std::optional<Effects> effects;
    std::shared_ptr<WaveformCache> waveformCache;  // null when absent or null
    std::optional<std::vector<MultiTempoSlot>> multiTempoSlices;
    std::optional<double> sourceBpm;  // written only when set
    bool stretchToTempo = false;      // written only when on

    // The rest of the project, in members readers of the first format pass
    // over: which scene is current, all eight scenes (kStoredScenes entries),
    // the master volume. None when absent, or when unreadable and left out.
    std::optional<int> currentScene;
    std::optional<std::vector<SceneDocument>> scenes;
    std::optional<double> masterVolume;

    // Why members that could not be read were left out (never written).
    std::vector<std::string> leftOut;
};

// Bounds a document is held to. Slice positions (pattern rows, multi-tempo
// slots) and the number of slices stay below kMaxSlicePositions; kMaxSteps is
// the longest pattern the grid shows, and a pattern holds at most that many
// steps for every position (steps past it are kept, but count).
constexpr int kMaxSlicePositions = 65536;
constexpr int kMaxSteps = 32;
constexpr std::size_t kMostPatternSteps = std::size_t{kMaxSlicePositions} * kMaxSteps;
constexpr std::size_t kMaxSampleNameBytes = 1024;
constexpr std::size_t kDeepestProjectNesting = 64;
// A stored peak-cache level longer than this drops the cache.
constexpr std::size_t kMostStoredPeaks = 8192;
// The scenes a document holds when it holds them at all.
constexpr std::size_t kStoredScenes = 8;

// The document of the project as it stands, copied out of the record so that
// it can be written on another thread.
ProjectDocument projectDocumentOf(const Project& project);

// The document's JSON text, members in their fixed order.
std::string projectDocumentText(const ProjectDocument& document);

// The document is no valid JSON, nests too deep, lacks a required member,
// holds a value of the wrong type or more than the format can use; what()
// says which.
class ProjectFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a document. `effects`, `waveformCache`, `multiTempoSlices`,
// `sourceBpm` (or null: none) and `stretchToTempo` (off) may be absent, and
// so may every member of a slice but its edges: such a slice
// holds the creation values and remembers what it lacked (a missing `reverse`
// is simply off, and is written only when on). Values beyond their
// control's range are held to it (a step count to the nearest the sequencer
// offers); slice edges are taken as they stand. Patterns are taken
// unfiltered, rows and steps the grid does not show included. A
// `waveformCache` that cannot be used (a wrong type inside it, levels other
// than the five known ones, a level longer than kMostStoredPeaks) is dropped:
// the caller builds a new cache. `currentScene`, `scenes` and `masterVolume`
// may be absent, and so may every member of a scene; one that cannot be read
// is left out whole, with the reason in `leftOut`, so that a document loads
// wherever a reader that does not know them would load it. Checks that need
// the sample (the cache's shape) are the caller's.
ProjectDocument parseProjectDocument(std::string_view text);

}  // namespace norv
