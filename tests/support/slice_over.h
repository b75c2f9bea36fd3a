#pragma once
// A slice for tests: over start..end seconds of the sample, with its mode,
// volume and pan (the rest as a new slice has them).
#include <memory>

#include "model/slice.h"

namespace norv::test {

inline SliceRef sliceOver(double start, double end, SliceMode mode = SliceMode::Shot, double volume = 1,
                          double pan = 0) {
    auto slice = std::make_shared<Slice>();
    slice->start = start;
    slice->end = end;
    slice->mode = mode;
    slice->volume = volume;
    slice->pan = pan;
    return slice;
}

}  // namespace norv::test
