/*
 * Applies the slice list's edits to the state record and gathers from it what an entry shows. The
 * update functions find their slice through sliceAt and do nothing when there is none; several
 * also mark the member they stored as given. sliceEntryLook reads the record back into plain
 * values, converting the stored pitch factor to semitones, and the read-out functions turn such
 * values into text.
 */
#include "editor/slice_params.h"

#include <cmath>

#include "audio/engine/audio_buffer.h"
#include "editor/slice_editing.h"
#include "editor/zero_crossing.h"
#include "model/note_names.h"
#include "model/slice_data_follows.h"

namespace norv {

namespace {

// The nearest whole number, halves rounded up (-30.5 gives -30).
long long roundedWhole(double value) { return std::isfinite(value) ? std::llround(std::floor(value + 0.5)) : 0; }

}  // namespace

void updateSliceParam(State& s, int i, SliceParam name, double value) {
    const SliceRef slice = sliceAt(s, i);
    if (!slice) return;
    // Without a sample the edges are placed against a duration of 0.
    const double duration = s.audioBuffer ? s.audioBuffer->duration() : 0;
    switch (name) {
        case SliceParam::Start: placeSliceEdge(*slice, SliceEdge::Start, snappedEdge(s, value), duration); break;
        case SliceParam::End: placeSliceEdge(*slice, SliceEdge::End, snappedEdge(s, value), duration); break;
        case SliceParam::Volume:
            slice->volume = value;
            slice->markGiven(SliceMember::Volume);
            break;
        case SliceParam::Pan:
            slice->pan = value;
            slice->markGiven(SliceMember::Pan);
            break;
        case SliceParam::FadeIn:
            // A fade of 12.5 is stored as 13, and a value that is not finite as 0.
            slice->fadeIn = static_cast<int>(roundedWhole(value));
            slice->markGiven(SliceMember::FadeIn);
            break;
        case SliceParam::FadeOut:
            slice->fadeOut = static_cast<int>(roundedWhole(value));
            slice->markGiven(SliceMember::FadeOut);
            break;
    }
}

void updateSliceMode(State& s, int i, SliceMode mode) {
    if (const SliceRef slice = sliceAt(s, i)) {
        slice->mode = mode;
        slice->markGiven(SliceMember::Mode);
    }
}

void updateSliceReverse(State& s, int i, bool reverse) {
    if (const SliceRef slice = sliceAt(s, i)) slice->reverse = reverse;
}

void updateSlicePitchTones(State& s, int i, int semitones) {
    if (const SliceRef slice = sliceAt(s, i)) {
        // For 7 semitones the factor is 2^(7/12), about 1.498; pitchSemitones takes log2 of it
        // times 12 and gets 7 back.
        slice->pitch = std::exp2(semitones / 12.0);
        slice->markGiven(SliceMember::Pitch);
    }
}

int pitchSemitones(double pitch) {
    // Written as a negated comparison so that NaN is caught too, since pitch <= 0 would be false
    // for it.
    if (!(pitch > 0) || !std::isfinite(pitch)) return 0;
    return static_cast<int>(std::lround(std::log2(pitch) * 12));
}

SliceRef chooseEditingSliceAt(State& s, int i) {
    const SliceRef slice = sliceAt(s, i);
    if (!slice) return nullptr;
    s.selectedSliceForEditing = slice;
    // An unset flag reads as false here but as true in sliceEntryLook, so the first click stores
    // true and the entry looks as before.
    slice->expanded = !slice->expanded.value_or(false);
    return slice;
}

void toggleHighlightAt(State& s, int i) {
    if (s.selectedSlice == i)
        s.selectedSlice.reset();
    else
        s.selectedSlice = i;
}

void removeSliceAt(State& s, int i) {
    if (!sliceAt(s, i)) return;
    // The old order has to be copied before the erase: moveSliceDataWithSlices takes it along with
    // the new order in s.slices to move the data kept per slice.
    const std::vector<SliceRef> before = s.slices;
    s.slices.erase(s.slices.begin() + i);
    moveSliceDataWithSlices(s, before);
    // The highlight is a position, not a reference to a slice: with 2 highlighted and slice 0
    // removed, 2 would now name the slice that was at 3.
    s.selectedSlice.reset();
}

SliceEntryLook sliceEntryLook(const State& s, int i) {
    SliceEntryLook look;
    look.position = i;
    look.color = sliceColor(i);
    const auto keys = State::keyBindings.size();
    // The size check comes before the lookup, so a position past the last key binding gives "?"
    // instead of reading beyond the table.
    look.badge = (static_cast<std::size_t>(i) < keys ? State::keyBindings[i] : std::string("?")) + " (" +
                 getNoteName(State::noteOffset + i) + ")";
    look.highlighted = s.selectedSlice == i;
    look.duration = s.audioBuffer ? s.audioBuffer->duration() : 0;
    const SliceRef slice = sliceAt(s, i);
    // Without a slice at i, the look keeps the position, colour, badge, highlight and duration set
    // so far and the struct's defaults for the rest.
    if (!slice) return look;
    look.expanded = slice->expanded.value_or(true);
    look.editing = slice == s.selectedSliceForEditing;
    look.mode = slice->mode;
    look.reverse = slice->reverse;
    look.pitchTones = pitchSemitones(slice->pitch);
    look.volume = slice->volume;
    look.pan = slice->pan;
    look.start = slice->start;
    look.end = slice->end;
    look.fadeIn = slice->effectiveFadeInMs();
    look.fadeOut = slice->effectiveFadeOutMs();
    return look;
}

std::string pitchReadout(int semitones) { return std::to_string(semitones) + "t"; }

// A volume of 0.854 reads "85%"; one that is not finite reads "0%".
std::string volumeReadout(double volume) { return std::to_string(roundedWhole(volume * 100)) + "%"; }

std::string panReadout(double pan) { return std::to_string(roundedWhole(pan * 100)); }

std::string millisecondsReadout(double seconds) { return std::to_string(roundedWhole(seconds * 1000)) + "ms"; }

std::string fadeReadout(int ms) { return std::to_string(ms) + "ms"; }

}  // namespace norv
