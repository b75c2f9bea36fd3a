#pragma once
// The slice list's changes to the state record and what each entry shows,
// without widgets. Positions past the end of the list change nothing.
#include <optional>
#include <string>

#include "model/state.h"

namespace norv {

// The parameters the entry's sliders store. Fades are stored as whole
// milliseconds; Start and End keep the slice at least 0.01 s long, as an edge
// drag does (placeSliceEdge); the rest are stored as given.
enum class SliceParam { Start, End, Volume, Pan, FadeIn, FadeOut };

void updateSliceParam(State& s, int i, SliceParam name, double value);
void updateSliceMode(State& s, int i, SliceMode mode);
void updateSliceReverse(State& s, int i, bool reverse);

// pitch = 2^(n/12) for n whole semitones; 12 gives exactly 2.
void updateSlicePitchTones(State& s, int i, int semitones);

// Whole semitones a pitch factor shows as: log2(pitch) * 12, rounded
// (1.5 shows as 7). A factor that is not a positive finite number shows as 0.
int pitchSemitones(double pitch);

// A header click: the slice becomes the editing slice and its entry folds or
// unfolds (a slice without the flag counts as unfolded and becomes so
// explicitly, so it folds at the second click). Returns the slice, or null.
SliceRef chooseEditingSliceAt(State& s, int i);

// An entry click: the highlight moves to i, or goes away when it was on i.
void toggleHighlightAt(State& s, int i);

// Removes the slice at i (the later ones move up a position) and the
// highlight. Its rows, flags and multi-tempo slot go with it; those of the
// later slices move up with them (see slice_data_follows.h).
void removeSliceAt(State& s, int i);

// Everything one entry shows, from the record.
struct SliceEntryLook {
    int position = 0;
    std::string color;      // the slice colour, "#rrggbb"
    std::string badge;      // key and note name, e.g. "A (C4)", "? (G5)"
    bool expanded = false;  // a slice without the flag shows expanded
    bool highlighted = false;
    bool editing = false;
    SliceMode mode = SliceMode::Shot;
    bool reverse = false;
    // Slider positions, in the sliders' own units.
    int pitchTones = 0;
    double volume = 1;
    double pan = 0;
    double start = 0;
    double end = 0;
    int fadeIn = kDefaultFadeInMs;    // 0 shows as 1
    int fadeOut = kDefaultFadeOutMs;  // 0 shows as 50
    double duration = 0;              // the Start and End sliders' maximum

    bool operator==(const SliceEntryLook&) const = default;
};

SliceEntryLook sliceEntryLook(const State& s, int i);

// The read-outs: "7t", "85%", "-30", "1250ms".
std::string pitchReadout(int semitones);
std::string volumeReadout(double volume);
std::string panReadout(double pan);
std::string millisecondsReadout(double seconds);  // seconds shown as whole ms
std::string fadeReadout(int ms);

}  // namespace norv
