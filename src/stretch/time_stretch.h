#pragma once
// Time-stretching without a change of pitch, over frames held whole in
// memory. Plain C++, no Qt: it runs on whatever thread calls it.
#include <span>
#include <vector>

namespace norv {

// How to stretch: Fast costs about a third of Best, with onsets inside the
// material up to 3 ms off their stretched place; Best keeps them within a
// millisecond. Both keep the pitch of a steady tone within a hertz.
enum class StretchQuality { Fast, Best };

// `channels` (all the same length, at `sampleRate`) played `ratio` times as
// long, pitch unchanged: each result holds round(length x ratio) frames and
// starts where the input starts (the engine's own delay is taken out), so a
// sound at input frame n is heard near frame n x ratio. A ratio of 1 or an
// empty input gives a copy.
std::vector<std::vector<float>> timeStretch(std::span<const std::span<const float>> channels, double sampleRate,
                                            double ratio, StretchQuality quality);

// One channel.
std::vector<float> timeStretch(std::span<const float> frames, double sampleRate, double ratio,
                               StretchQuality quality);

}  // namespace norv
