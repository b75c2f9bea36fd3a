#pragma once
// The project document ("project.json"): what a project archive holds beside
// the sample, as plain values; its JSON text; and the reading of an untrusted
// document, which checks every type and range before anything may enter the
// record. Plain C++, no Qt.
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
// slots) and the number of slices stay below kMaxSlicePositions; step indices
// below kMaxSteps, the longest pattern.
constexpr int kMaxSlicePositions = 65536;
constexpr int kMaxSteps = 32;
constexpr std::size_t kMaxSampleNameBytes = 1024;

// The document of the project as it stands, copied out of the record so that
// it can be written on another thread.
ProjectDocument projectDocumentOf(const Project& project);

// The document's JSON text, members in their fixed order.
std::string projectDocumentText(const ProjectDocument& document);

// The document is no valid JSON, lacks a required member, or holds a value of
// the wrong type or out of its range; what() says which.
class ProjectFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a document. `effects`, `waveformCache` and `multiTempoSlices` may be
// absent; a `waveformCache` of the right types whose levels are not the five
// known ones is dropped (the caller builds a new cache). Checks that need the
// sample (slice edges, the cache's shape) are the caller's.
ProjectDocument parseProjectDocument(std::string_view text);

}  // namespace norv
