/*
 * Matches slots to slice positions by the position stored in each slot, not by its place in the
 * list.
 */
#include "multitempo/multitempo_slots.h"

#include <algorithm>
#include <limits>

namespace norv {

// With slots for positions 2, 0, 2 and three slices, the result is 1, 3, 0: the first duplicate
// wins and position 1 gets a new slot at index 3. Slots outside the range stay in the list.
std::vector<std::size_t> ensureMultiTempoSlots(std::vector<MultiTempoSlot>& slots, std::size_t sliceCount) {
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> slotOf(sliceCount, kNone);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int position = slots[i].sliceIdx;
        if (position >= 0 && static_cast<std::size_t>(position) < sliceCount && slotOf[position] == kNone)
            slotOf[position] = i;
    }
    for (std::size_t position = 0; position < sliceCount; ++position) {
        if (slotOf[position] != kNone) continue;
        slotOf[position] = slots.size();
        MultiTempoSlot made;
        made.sliceIdx = static_cast<int>(position);
        slots.push_back(made);
    }
    return slotOf;
}

// The pointer is good only until the list grows.
MultiTempoSlot* multiTempoSlotAt(std::vector<MultiTempoSlot>& slots, int position) {
    auto found = std::find_if(slots.begin(), slots.end(),
                              [position](const MultiTempoSlot& slot) { return slot.sliceIdx == position; });
    return found == slots.end() ? nullptr : &*found;
}

}  // namespace norv
