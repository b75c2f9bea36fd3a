#pragma once
// The multi-tempo slots as data: one per slice position, made the first time
// the cards are built with a slice there; a slot moves with its slice when
// slices are made or removed one at a time (model/slice_data_follows.h).
#include <cstddef>
#include <vector>

#include "model/multitempo_slot.h"

namespace norv {

// Gives every slice position below `sliceCount` a slot, appending the missing
// ones (120 BPM, volume 100, off, no next time) in position order. Returns,
// for each position, the index of its slot in the list.
std::vector<std::size_t> ensureMultiTempoSlots(std::vector<MultiTempoSlot>& slots, std::size_t sliceCount);

// The slot of a slice position (the first one kept for it), or null.
MultiTempoSlot* multiTempoSlotAt(std::vector<MultiTempoSlot>& slots, int position);

}  // namespace norv
