#pragma once
// Slices that follow the tempo: from the sample's own tempo to the tempo a
// slice plays at, the factor its length is stretched by, pitch unchanged.
#include <optional>

namespace norv {

struct Project;

// The sample's own tempo, one decimal, is held to this range.
inline constexpr double kSourceBpmMin = 40;
inline constexpr double kSourceBpmMax = 300;
// Stretch factors outside this range are not applied.
inline constexpr double kStretchRatioMin = 0.5;
inline constexpr double kStretchRatioMax = 2.0;

// Why a slice plays as it is, or the factor it is stretched by.
enum class StretchUse { Off, NoSourceTempo, OutOfRange, Unneeded, Stretched };
struct StretchPlan {
    StretchUse use = StretchUse::Off;
    double ratio = 1;  // source tempo / playing tempo, whatever the use
};

// The plan for a slice played at `playingBpm`: stretched by sourceBpm /
// playingBpm when the switch is on, a source tempo is set and the factor lies
// within [kStretchRatioMin, kStretchRatioMax] and is not 1.
StretchPlan stretchPlan(const Project& project, double playingBpm);

// The factor when the plan stretches; none otherwise.
std::optional<double> stretchRatio(const Project& project, double playingBpm);

// A typed source tempo held to its range and rounded to one decimal; none
// for a value that is not a number.
std::optional<double> heldSourceBpm(double bpm);

}  // namespace norv
