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

struct ProjectDocument {
    std::string audioFileName;  // the sample's name as the sample panel showed it
    double bpm = 120;
    double swingAmount = 0;
    std::vector<Slice> slices;  // `expanded` is not stored
    PatternMap sequencerPattern;
    std::optional<Effects> effects;
    std::shared_ptr<WaveformCache> waveformCache;  // null when absent or null
    std::optional<std::vector<MultiTempoSlot>> multiTempoSlices;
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

// Reads a document. `effects`, `waveformCache` and `multiTempoSlices` may be
// absent, and so may every member of a slice but its edges: such a slice
// holds the creation values and remembers what it lacked (a missing `reverse`
// is simply off, and is written only when on). Values beyond their
// control's range are held to it; slice edges are taken as they stand. The
// pattern is taken unfiltered, rows and steps the grid does not show
// included. A `waveformCache` that cannot be used (a wrong type inside it,
// levels other than the five known ones, a level longer than
// kMostStoredPeaks) is dropped: the caller builds a new cache. Checks that
// need the sample (the cache's shape) are the caller's.
ProjectDocument parseProjectDocument(std::string_view text);

}  // namespace norv
