#pragma once
// A slice of the sample and the ways it is referred to.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace norv {

// A slice reads a fadeIn of 0 (or none) as 1 ms and a fadeOut of 0 as 50 ms.
constexpr int kDefaultFadeInMs = 1;
constexpr int kDefaultFadeOutMs = 50;

// Plays once, or repeats until stopped.
enum class SliceMode { Shot, Loop };
const char* sliceModeName(SliceMode mode);  // "shot", "loop"
std::optional<SliceMode> sliceModeFromName(std::string_view name);

// The members of a slice that have a creation value, so that a project
// document may leave them out.
enum class SliceMember : std::uint8_t {
    Pitch = 1 << 0,
    Volume = 1 << 1,
    Pan = 1 << 2,
    Enabled = 1 << 3,
    Mode = 1 << 4,
    FadeIn = 1 << 5,
    FadeOut = 1 << 6,
};

struct Slice {
    double start = 0;
    double end = 0;
    double pitch = 1;
    double volume = 1;
    double pan = 0;
    bool enabled = true;
    SliceMode mode = SliceMode::Shot;
    int fadeIn = 1;             // milliseconds, 0 reads as 1
    int fadeOut = 50;           // milliseconds, 0 reads as 50
    bool reverse = false;       // plays its frames last to first
    // Whether the list entry shows its controls; none for a slice restored
    // from a project archive, which the list shows as expanded.
    std::optional<bool> expanded = false;
    // Members the project document this slice was read from left out: they
    // hold their creation values and are left out again when it is saved,
    // until an edit gives them a value.
    std::uint8_t absentMembers = 0;

    bool lacks(SliceMember m) const { return (absentMembers & static_cast<std::uint8_t>(m)) != 0; }
    void markAbsent(SliceMember m) { absentMembers |= static_cast<std::uint8_t>(m); }
    void markGiven(SliceMember m) { absentMembers &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(m)); }

    int effectiveFadeInMs() const { return fadeIn > 0 ? fadeIn : kDefaultFadeInMs; }
    int effectiveFadeOutMs() const { return fadeOut > 0 ? fadeOut : kDefaultFadeOutMs; }
    bool operator==(const Slice&) const = default;
};

// A slice is referred to by identity through this handle. The editing slice
// and the drag target keep their record alive, so a handle to a slice that has
// left the list stays safe to compare and can never match another slice.
using SliceRef = std::shared_ptr<Slice>;

// The two edges of a slice, as an edge drag grabs them.
enum class SliceEdge { Start, End };

struct SliceBounds {
    double start = 0;
    double end = 0;
};

}  // namespace norv
